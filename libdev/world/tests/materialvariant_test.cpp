// Model variants: hue matching, material maps from key hues and swapped textures, variant sets
// given to copies by link name, and textures replaced by file-name prefix; the demo's textures.
#include "world/tests/worldfixture.hpp"

#include "maths/colourhsv.hpp"
#include "maths/point2d.hpp"
#include "render/material.hpp"
#include "render/materialvec.hpp"
#include "render/mesh.hpp"
#include "render/meshinstance.hpp"
#include "render/tests/demotextures.hpp"
#include "render/tests/geometryfixture.hpp"
#include "render/texmanager.hpp"
#include "world/entity.hpp"
#include "world/materialvariant.hpp"
#include "world/meshlodtable.hpp"
#include "world/meshobject.hpp"

#include <gtest/gtest.h>

#include <vector>

using w4dtest::at;

namespace
{
// A mesh of one triangle per material, in that order.
RenFixedMeshInstance* instanceOf(const std::vector<RenMaterial>& materials)
{
    // Each material gets one triangle with three vertices of its own, placed 2 further along x
    // than the one before, so the third triangle runs from x = 4 to 5. The tests count on the
    // order given here: they read the materials back by their index in this list.
    CtlCountedPtr<RenMesh> mesh;
    RenMesh::create(mesh);
    float x = 0.0f;
    for (const RenMaterial& material : materials)
    {
        const RenMeshVertex a = mesh->addVertex(MexPoint3d(x, 0, 0), MexPoint2d(0, 0));
        const RenMeshVertex b = mesh->addVertex(MexPoint3d(x + 1, 1, 0), MexPoint2d(1, 1));
        const RenMeshVertex c = mesh->addVertex(MexPoint3d(x + 1, 0, 0), MexPoint2d(1, 0));
        mesh->addTriangle(a, b, c, material);
        x += 2.0f;
    }
    return new RenFixedMeshInstance(mesh);
}

// A mesh object whose levels hold the given materials.
W4dMeshObject* visualOf(const std::vector<std::vector<RenMaterial>>& levels)
{
    // Level n gets the n-th material list and twice the distance of the level before it, so two
    // lists give 10 and 20. Both vectors are filled in the same pass because the table pairs them
    // by index.
    ctl_vector<RenMeshInstance*> instances;
    ctl_vector<float> distances;
    float distance = 10.0f;
    for (const std::vector<RenMaterial>& materials : levels)
    {
        instances.push_back(instanceOf(materials));
        distances.push_back(distance);
        distance *= 2.0f;
    }
    return new W4dMeshObject(W4dMeshObject::LODTablePtr(new W4dMeshLODTable(instances, distances)));
}

// A null pParent makes an entity that stands alone until composite() hands it on, and a null
// pObject leaves it without a visual. The name matters: findLink() and the variants look links up
// by it.
W4dEntity* part(W4dEntity* pParent, const char* name, W4dPhysicalObject* pObject)
{
    W4dEntity* pEntity = new W4dEntity(pParent, at(0, 0, 0));
    pEntity->name(name);
    if (pObject)
        pEntity->physicalObject(pObject);
    return pEntity;
}

// A composite of the named links, each drawing the given materials.
W4dEntity* composite(W4dEntity* pParent, const std::vector<const char*>& names,
                     const std::vector<RenMaterial>& materials)
{
    // The model gets no visual here, only its links do; a test that wants one on the model adds it
    // afterwards. The links have separate meshes whose materials are equal, which lets a test tell
    // shared material sets from separate ones.
    W4dEntity* pModel = new W4dEntity(pParent, at(0, 0, 0));
    W4dEntity::Entities parts;
    for (const char* name : names)
        parts.push_back(part(nullptr, name, visualOf({materials})));
    pModel->makeComposite(parts);
    return pModel;
}

// Hue is in degrees, while saturation and value run from 0 to 1: (120, 1, 1) is pure green and (0,
// 1, 1) equals RenColour(1, 0, 0).
RenColour fromHSV(double h, double s, double v)
{
    ColourHSV colour;
    colour.setHue(h);
    colour.setSaturation(s);
    colour.setValue(v);
    return colour.toRGB();
}

RenMaterial diffuse(const RenColour& colour)
{
    return RenMaterial(colour);
}

const RenMaterial& levelMaterial(const W4dEntity& entity, std::uint32_t level, std::size_t index)
{
    // The result is a reference into the vector, so the static pointer keeps that vector alive
    // after the return. The next call lets go of it, so use a result before calling again and do
    // not hold two of them side by side.
    static CtlCountedPtr<RenMaterialVec> kept;
    kept = entity.physicalObject()->materials(level);
    return (*kept)[index];
}

// For the tests that name texture files; those that work with colours alone use plain TEST and
// skip this set-up.
class W4dMaterialVariantTest : public RenGeometryTest
{
protected:
    void SetUp() override
    {
        RenGeometryTest::SetUp();
        rentest::searchDemoTextures();
    }
    // The tests call this a second time with the same name to get the expected value, so they rely
    // on equal names giving textures that compare equal.
    static RenTexture texture(const char* name) { return RenTexManager::instance().createTexture(name); }
    static RenMaterial textured(const char* name, const RenColour& colour = RenColour(1, 1, 1))
    {
        RenMaterial material(colour);
        material.setTexture(texture(name));
        return material;
    }
};
} // namespace

TEST(W4dHueMatches, WithinTenDegreesRoundTheCircle)
{
    struct Case
    {
        double first;
        double second;
        bool matches;
    };
    // The difference is taken the short way round: 355 and 3 are 8 apart, not 352, in either
    // order. A difference of exactly 10 still matches, as 10 and 20 show, while the 11 between 20
    // and 31 does not. Full turns drop out, so 725 counts as 5.
    for (const Case& c :
         {Case{355, 3, true}, Case{20, 31, false}, Case{10, 20, true}, Case{3, 355, true}, Case{0, 725, true}})
        EXPECT_EQ(w4dHueMatches(c.first, c.second), c.matches) << c.first << " and " << c.second;
}

TEST(W4dMaterialVariants, TheKeyHueTurnsToEachVariantsColourAndGreysStay)
{
    W4dEntity root;
    const RenMaterial green = diffuse(fromHSV(120, 0.5, 0.8));
    // Black diffuse with a glow of hue 125, five degrees from the key of 120: this material can be
    // caught by its emissive colour alone.
    RenMaterial glowingGreen(RenColour(0, 0, 0));
    glowingGreen.setEmissive(fromHSV(125, 1.0, 0.5));
    const RenMaterial blue = diffuse(fromHSV(240, 1.0, 1.0));
    const RenMaterial grey = diffuse(RenColour(0.5f, 0.5f, 0.5f));
    W4dEntity* pModel = part(&root, "model", visualOf({{green, glowingGreen, blue, grey}}));

    W4dVariantColours colours;
    // An entry holds the target hue, then the factors for saturation and value. The maps come out
    // in the order of these entries, so maps[0] is the red variant and maps[1] the blue one.
    colours.push_back({0.0, 1.5, 2.0});
    colours.push_back({240.0, 1.0, 1.0});
    W4dMaterialMaps maps;
    buildMaterialVariants(*pModel, 120.0, colours, {}, {}, &maps);
    ASSERT_EQ(maps.size(), 2u);
    for (const W4dMaterialMap& map : maps)
    {
        EXPECT_EQ(map.size(), 2u) << "only the two materials of the key hue";
        EXPECT_EQ(map.count(blue), 0u);
        EXPECT_EQ(map.count(grey), 0u);
    }

    // Saturation 0.5 x 1.5 and value 0.8 x 2.0, clamped to 1: a red of 0.75 and 1.0.
    ColourHSV red;
    red.fromRGB(maps[0].at(green).diffuse());
    EXPECT_NEAR(red.hue(), 0.0, 1e-4);
    EXPECT_NEAR(red.saturation(), 0.75, 1e-4);
    EXPECT_NEAR(red.value(), 1.0, 1e-4);
    // Factors of 1 leave the saturation of 0.5 and the value of 0.8 as they were; only the hue
    // moves.
    EXPECT_TRUE(maps[1].at(green).diffuse().isNearlyEqual(fromHSV(240, 0.5, 0.8)));

    // Only the colour that carries the hue turns: the black diffuse stays black.
    const RenMaterial& turned = maps[1].at(glowingGreen);
    EXPECT_TRUE(turned.diffuse().isNearlyEqual(RenColour(0, 0, 0)));
    // The hue is turned by the step from key to target, not set to the target: 240 - 120 = 120 is
    // added, so 125 becomes 245 and keeps its five degrees from the key.
    EXPECT_TRUE(turned.emissive().isNearlyEqual(fromHSV(245, 1.0, 0.5)));
}

TEST_F(W4dMaterialVariantTest, ASwappedTextureKeepsItsColoursAndTheLastListingCounts)
{
    W4dEntity root;
    // The colour has exactly the key hue, so the material would also qualify for a turn. The swap
    // takes precedence: the diffuse colour must come out unchanged although the variants ask for
    // hues 0 and 60.
    const RenMaterial stone = textured("stone.tga", fromHSV(120, 1.0, 1.0));
    W4dEntity* pModel = part(&root, "model", visualOf({{stone}}));
    ASSERT_FALSE(stone.texture().isNull());

    W4dVariantColours colours;
    colours.push_back({0.0, 1.0, 1.0});
    colours.push_back({60.0, 1.0, 1.0});
    ctl_vector<RenTexture> swapped;
    swapped.push_back(texture("stone.tga"));
    swapped.push_back(texture("stone.tga"));
    // The outer index follows the swapped list and the inner one the variant. The same texture is
    // listed twice, and the second row wins: variant 0 gets flame02_b.tga and variant 1
    // flame03_b.tga, while flame01_b.tga ends up in neither map.
    ctl_vector<ctl_vector<RenTexture>> replacements(2);
    replacements[0].push_back(texture("flame01_b.tga"));
    replacements[0].push_back(texture("flame01_b.tga"));
    replacements[1].push_back(texture("flame02_b.tga"));
    replacements[1].push_back(texture("flame03_b.tga"));
    W4dMaterialMaps maps;
    buildMaterialVariants(*pModel, 120.0, colours, swapped, replacements, &maps);
    ASSERT_EQ(maps.size(), 2u);
    const char* expected[2] = {"flame02_b.tga", "flame03_b.tga"};
    for (std::size_t j = 0; j < 2; ++j)
    {
        const RenMaterial& mapped = maps[j].at(stone);
        EXPECT_EQ(mapped.texture(), texture(expected[j])) << "variant " << j;
        EXPECT_TRUE(mapped.diffuse().isNearlyEqual(stone.diffuse())) << "variant " << j;
    }
}

// A swapped texture that could not be loaded is no texture at all: it must not take the
// untextured materials, which still turn by their hue.
TEST(W4dMaterialVariants, AnUnloadedSwappedTextureLeavesUntexturedMaterialsToTheirHue)
{
    W4dEntity root;
    const RenMaterial green = diffuse(fromHSV(120, 0.5, 0.8));
    W4dEntity* pModel = part(&root, "model", visualOf({{green}}));
    ASSERT_TRUE(green.texture().isNull());

    W4dVariantColours colours;
    colours.push_back({240.0, 1.0, 1.0});
    ctl_vector<RenTexture> swapped;
    // An untextured material also has a null texture, so a plain comparison would take this entry
    // for a match. Green would then keep its colour instead of turning to hue 240, and the last
    // check would fail.
    swapped.push_back(RenTexture());
    ctl_vector<ctl_vector<RenTexture>> replacements(1);
    replacements[0].push_back(RenTexture());
    W4dMaterialMaps maps;
    buildMaterialVariants(*pModel, 120.0, colours, swapped, replacements, &maps);
    ASSERT_EQ(maps.size(), 1u);
    ASSERT_EQ(maps[0].count(green), 1u);
    EXPECT_TRUE(maps[0].at(green).diffuse().isNearlyEqual(fromHSV(240, 0.5, 0.8)));
}

TEST(W4dMaterialVariants, AMapThatChangesNothingGivesNoSets)
{
    W4dEntity root;
    const RenMaterial blue = diffuse(fromHSV(240, 1.0, 1.0));
    W4dEntity* pModel = composite(&root, {"head", "arm"}, {blue});
    W4dVariantColours colours;
    colours.push_back({0.0, 1.0, 1.0});
    W4dMaterialMaps maps;
    // Blue lies 120 degrees from the key, well outside the ten that match. The variant still gets
    // its map, but an empty one.
    buildMaterialVariants(*pModel, 120.0, colours, {}, {}, &maps);
    ASSERT_EQ(maps.size(), 1u);
    EXPECT_TRUE(maps[0].empty());

    W4dMaterialSetCache cache;
    // With nothing to change, no set is made for the model or its links, and applying the variant
    // reports false and leaves the copy's blue alone.
    const W4dMaterialVariant variant(*pModel, maps[0], &cache);
    EXPECT_FALSE(variant.hasEntitySet());
    EXPECT_EQ(variant.nLinkSets(), 0u);
    W4dEntity copy(*pModel, &root, at(0, 0, 0));
    EXPECT_FALSE(variant.applyToMatchingLinks(copy));
    W4dEntity* pHead = nullptr;
    ASSERT_TRUE(copy.findLink("head", &pHead));
    EXPECT_TRUE(levelMaterial(*pHead, 0, 0) == blue);
}

TEST(W4dMaterialVariants, AVariantReachesTheLinksOfAnotherModelByNameAndSharesEqualSets)
{
    W4dEntity root;
    const RenMaterial green = diffuse(fromHSV(120, 1.0, 1.0));
    const RenMaterial grey = diffuse(RenColour(0.5f, 0.5f, 0.5f));
    // Grey has index 0 and green index 1 in the links; the checks below read the materials by
    // these numbers.
    W4dEntity* pModel = composite(&root, {"head", "arm", "tail"}, {grey, green});
    // The model's own visual draws grey only: no set for it.
    pModel->physicalObject(visualOf({{grey}}));
    W4dVariantColours colours;
    colours.push_back({0.0, 1.0, 1.0});
    W4dMaterialMaps maps;
    buildMaterialVariants(*pModel, 120.0, colours, {}, {}, &maps);

    W4dMaterialSetCache cache;
    // The sets are made from the prototype, for the links in which the map changes something, and
    // go through the cache so that equal ones are kept once. The three links draw the same two
    // materials, hence three link sets but a single cache entry.
    const W4dMaterialVariant variant(*pModel, maps[0], &cache);
    EXPECT_FALSE(variant.hasEntitySet());
    ASSERT_EQ(variant.nLinkSets(), 3u);
    EXPECT_EQ(cache.size(), 1u) << "the three links' equal sets are one";

    // A copy of the model in its prototype's colours, and a model without a head.
    W4dEntity copy(*pModel, &root, at(0, 0, 0));
    // A target may lack some of the links: this one has no head, so the head's set goes unused and
    // the call still returns true.
    W4dEntity* pOther = composite(&root, {"arm", "tail"}, {grey, green});
    for (W4dEntity* pTarget : {&copy, pOther})
    {
        ASSERT_TRUE(variant.applyToMatchingLinks(*pTarget));
        W4dEntity* pArm = nullptr;
        ASSERT_TRUE(pTarget->findLink("arm", &pArm));
        EXPECT_TRUE(levelMaterial(*pArm, 0, 0) == grey);
        EXPECT_TRUE(levelMaterial(*pArm, 0, 1).diffuse().isNearlyEqual(RenColour(1, 0, 0)));
    }
    W4dEntity* pTail = nullptr;
    ASSERT_TRUE(pOther->findLink("tail", &pTail));
    W4dEntity* pArm = nullptr;
    ASSERT_TRUE(pOther->findLink("arm", &pArm));
    // This compares addresses, not contents: the two links have separate meshes, yet both now draw
    // from one material vector.
    EXPECT_EQ(&*pTail->physicalObject()->materials(0), &*pArm->physicalObject()->materials(0));

    // The prototype keeps its colours.
    W4dEntity* pHead = nullptr;
    ASSERT_TRUE(pModel->findLink("head", &pHead));
    EXPECT_TRUE(levelMaterial(*pHead, 0, 1) == green);
}

TEST_F(W4dMaterialVariantTest, TexturesWithThePrefixAreReplacedOnLevelZeroOnly)
{
    W4dEntity root;
    const RenMaterial stone = textured("stone_a1.tga");
    const RenMaterial rock = textured("rock_a1.tga");
    const RenMaterial plain(RenColour(0.2f, 0.4f, 0.6f));
    // Level 0 holds a texture with the prefix, one with another name and a material without a
    // texture. Level 1 repeats the stone to show that it is left alone there.
    W4dEntity* pModel = part(&root, "model", visualOf({{stone, rock, plain}, {stone}}));
    const RenTexture face = texture("flame01_b.tga");
    ASSERT_FALSE(face.isNull());
    // The marks of the two textures have to differ beforehand, or the check after the loop would
    // prove nothing.
    ASSERT_FALSE(face.oneBitAlpha());
    ASSERT_TRUE(stone.texture().oneBitAlpha());

    struct Case
    {
        const char* prefix;
        bool replaced;
    };
    // Case is ignored; a name no longer than the prefix is not replaced.
    for (const Case& c : {Case{"stone_a1.tga", false}, Case{"STONE_", true}})
    {
        // The case that replaces nothing has to run first, because a success changes the model for
        // good. The first prefix is the whole name of 12 characters, so nothing is left after it;
        // STONE_ covers 6 of the 12 and matches despite its capitals.
        EXPECT_EQ(replaceTexturesWithPrefix(*pModel, c.prefix, face), c.replaced) << c.prefix;
        // Fetched again in each pass, so that the checks see the vector in use after the call.
        const CtlCountedPtr<RenMaterialVec> level0 = pModel->physicalObject()->materials(0);
        ASSERT_EQ(level0->size(), 3u);
        EXPECT_EQ((*level0)[0].texture(), c.replaced ? face : stone.texture()) << c.prefix;
        EXPECT_EQ((*level0)[1].texture(), rock.texture()) << c.prefix;
        EXPECT_TRUE((*level0)[2].diffuse().isNearlyEqual(plain.diffuse())) << c.prefix;
        EXPECT_EQ(levelMaterial(*pModel, 1, 0).texture(), stone.texture()) << c.prefix;
    }
    EXPECT_TRUE(face.oneBitAlpha()) << "the replacement takes the replaced texture's mark";

    // Without a visual of its own, a composite's links are visited.
    W4dEntity* pBody = composite(&root, {"head", "arm"}, {stone});
    // The result is true as soon as links were changed, even though the model has nothing of its
    // own to change.
    EXPECT_TRUE(replaceTexturesWithPrefix(*pBody, "stone", face));
    W4dEntity* pArm = nullptr;
    ASSERT_TRUE(pBody->findLink("arm", &pArm));
    EXPECT_EQ(levelMaterial(*pArm, 0, 0).texture(), face);
    EXPECT_FALSE(replaceTexturesWithPrefix(*pBody, "wizard_face", face));
}
