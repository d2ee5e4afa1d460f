// Appearance plans on a headless device: UV, alpha, colour fade and pulse plans; time-based and
// frame-based texture cycles on the demo's cycling set (flame01_b to flame04_b: red, green, blue,
// yellow), drawn and read back; the atlas UV plan.
#include "world/tests/worldfixture.hpp"

#include "maths/vec3.hpp"
#include "motion/scalarplan.hpp"
#include "motion/vector3dplan.hpp"
#include "render/material.hpp"
#include "render/materialvec.hpp"
#include "render/mesh.hpp"
#include "render/multitexture.hpp"
#include "render/tests/demotextures.hpp"
#include "render/tests/geometryfixture.hpp"
#include "render/texmanager.hpp"
#include "render/txwlayout.hpp"
#include "render/uvrotation.hpp"
#include "render/uvtranslation.hpp"
#include "world/animationdata.hpp"
#include "world/colourpulsedata.hpp"
#include "world/deletionqueue.hpp"
#include "world/entity.hpp"
#include "world/entityplan.hpp"
#include "world/light.hpp"
#include "world/lightdata.hpp"
#include "world/manager.hpp"
#include "world/materialplans.hpp"
#include "world/texturecycle.hpp"
#include "world/uvplans.hpp"

#include <gtest/gtest.h>

#include <memory>

using w4dtest::at;
using w4dtest::BoxObject;
using w4dtest::ConstantScalar;

namespace
{
// Gives the same vector at whatever time it is asked for, so the fade test depends on scaling and
// clamping alone and not on interpolation.
class ConstantVector : public PhysVector3dPlan
{
public:
    ConstantVector(const MexVec3& value, double duration) : PhysVector3dPlan(duration), value_(value) {}
    void value(const double&, MexVec3& out) const override { out = value_; }

private:
    MexVec3 value_;
};

// A visual whose levels hold the given materials.
class MaterialObject : public BoxObject
{
public:
    // The base is initialised before the members, so levels.size() is read while the parameter
    // still holds its elements. The move into levels_ comes after that.
    explicit MaterialObject(std::vector<CtlCountedPtr<RenMaterialVec>> levels)
        : BoxObject(0, 0.0, static_cast<std::uint32_t>(levels.size())), levels_(std::move(levels))
    {
    }
    // Must agree with the count handed to the base constructor; both come from the same vector.
    std::uint32_t nLevels() const override { return static_cast<std::uint32_t>(levels_.size()); }
    // The index is not checked, so a caller must stay below nLevels(). The counted pointer shares
    // the list with levels_ and does not copy it.
    CtlCountedPtr<RenMaterialVec> materials(std::uint32_t level) const override { return levels_[level]; }

private:
    std::vector<CtlCountedPtr<RenMaterialVec>> levels_;
};

// Builds one level's material list. The order of the arguments becomes the material index, which
// the tests use to pick a material out of the override list.
CtlCountedPtr<RenMaterialVec> materialsOf(std::initializer_list<RenMaterial> materials)
{
    // The size passed here makes room and adds no elements: the materials pushed below start at
    // index 0, and an empty argument list must give an empty level.
    CtlCountedPtr<RenMaterialVec> result(new RenMaterialVec(materials.size()));
    for (const RenMaterial& material : materials)
        result->push_back(material);
    return result;
}

// The tests compare its result with the texture of a material, so asking twice for one name has to
// give equal textures.
RenTexture texture(const string& name)
{
    return RenTexManager::instance().createTexture(name);
}

RenMaterial textured(const string& name)
{
    RenMaterial material;
    material.setTexture(texture(name));
    return material;
}

// The override materials that the entity's plan gives at a time for a level.
CtlCountedPtr<RenMaterialVec> overrides(W4dEntity& entity, double time, std::uint32_t lod = 0,
                                        W4dEntityPlan::Result* pResult = nullptr)
{
    // Starts out null, so a caller that dereferences the result directly relies on the plan
    // covering the level it asked for. Where that is in question, the test looks at the result
    // code or at isSet() first.
    CtlCountedPtr<RenMaterialVec> materials;
    std::uint32_t nObsolete = 0;
    const W4dEntityPlan::Result result = entity.entityPlan().material(time, lod, &materials, &nObsolete);
    // The result code is optional because most callers go straight on to the materials.
    if (pResult)
        *pResult = result;
    return materials;
}

// Needed by the tests that load textures or draw. The plans that work on plain numbers and colours
// use TEST and do without a device.
class W4dAppearanceTest : public RenGeometryTest
{
protected:
    void SetUp() override
    {
        RenGeometryTest::SetUp();
        // Has to come before the first texture() call of a test, as the demo files are looked up
        // by bare file name.
        rentest::searchDemoTextures();
        // Full colour depth keeps the pixels that are read back close to the pure red, green, blue
        // and yellow of the cycling set.
        RenTexManager::instance().setUse16BitFormats(false);
        // The manager is one shared instance, so its clock would otherwise still show the time
        // that an earlier test set.
        W4dManager::instance().setTime(0.0);
    }
};
} // namespace

TEST(W4dUVPlans, TranslationHoldsAtItsDurationRotationAdvancesEnvMapStays)
{
    // Lasts 2 s and moves one unit of u per second from (0, 0). At 1 s the offset is 1 * 1 = 1; at
    // 3 s the time is held at 2, so the offset is 2 and not 3.
    W4dUVTranslation translation(2.0, 0, MexVec2(1, 0), MexVec2(0, 0));
    // Bound by reference to the plan's own pointer: the next call to transform() changes the
    // object seen through it, which is why 3.0 can be checked below without taking the result
    // again.
    const auto& transform = translation.transform(1.0);
    EXPECT_FLOAT_EQ(static_cast<const RenUVTranslation&>(*transform).translation().x(), 1.0f);
    // Called for its effect on the shared transform; the result is read through the reference
    // taken above.
    translation.transform(3.0);
    EXPECT_FLOAT_EQ(static_cast<const RenUVTranslation&>(*transform).translation().x(), 2.0f);
    EXPECT_EQ(&translation.transform(0.0), &transform) << "one transform, changed in place";

    // Starts at an angle of 0.5 and turns by 1.0 per second, so at 1 s it stands at 0.5 + 1.0 =
    // 1.5.
    W4dUVRotation rotation(10.0, 0, MexPoint2d(0.5f, 0.5f), 0.5f, 1.0f);
    EXPECT_FLOAT_EQ(static_cast<const RenUVRotation&>(*rotation.transform(1.0)).angle().asScalar(), 1.5f);

    // The constructor takes no duration, so the plan has to supply a very long one itself.
    W4dUVSphericalEnvMap envMap(0, 2.0f);
    EXPECT_DOUBLE_EQ(envMap.duration(), 31536000.0);

    // A plan of level 0 only is not applied at level 1.
    W4dEntity entity;
    // The second argument of the plan, 0, is the highest level it applies to.
    entity.entityPlan().uvPlan(W4dEntityPlan::UVPlanPtr(new W4dUVTranslation(2.0, 0, MexVec2(1, 0), MexVec2(0, 0))),
                               0.0);
    CtlCountedPtr<RenUVTransform> out;
    std::uint32_t nObsolete = 0;
    std::uint32_t maxLOD = 0;
    // The refused level is asked first. The second call then shows that the refusal leaves the
    // plan in place for the level it does cover.
    EXPECT_EQ(entity.entityPlan().uvTransform(1.0, 1, &out, &maxLOD, &nObsolete), W4dEntityPlan::NOT_FOR_THIS_LOD);
    EXPECT_EQ(entity.entityPlan().uvTransform(1.0, 0, &out, &maxLOD, &nObsolete), W4dEntityPlan::EVALUATED);
}

TEST(W4dMaterialPlans, AlphaAndFadeAreClampedAndShareOneMaterial)
{
    // One value above the range, one below it and one inside: 1.7 becomes 1, -0.2 becomes 0 and
    // 0.4 passes through unchanged.
    const struct
    {
        float value;
        float alpha;
    } alphas[] = {{1.7f, 1.0f}, {-0.2f, 0.0f}, {0.4f, 0.4f}};
    for (const auto& c : alphas)
    {
        // The plan is given no duration of its own; it reports the 2.0 s of the scalar plan it
        // wraps. The 3 is the number of materials in its list.
        W4dSimpleAlphaPlan plan(RenMaterial(RenColour(0.5f, 0.5f, 0.5f)), 3,
                                CtlCountedPtr<PhysScalarPlan>(new ConstantScalar(c.value, 2.0)), 0);
        EXPECT_DOUBLE_EQ(plan.duration(), 2.0);
        const RenMaterialVec& materials = *plan.materials(0.5, 0);
        // An assertion and not an expectation, because the loop below would pass without checking
        // anything if the list were empty.
        ASSERT_EQ(materials.size(), 3u);
        for (const RenMaterial& material : materials)
            EXPECT_FLOAT_EQ(material.diffuse().alpha(), c.alpha) << c.value;
    }

    // The flag picks the channel the fade writes to, so the same numbers are read from the
    // emissive colour in one pass and from the diffuse colour in the other.
    for (bool emissive : {false, true})
    {
        // Colour components arrive in the range 0 to 255 and are divided by 255 after or before
        // clamping: 300 gives 1, 128 gives about 0.502 and -5 gives 0.
        W4dColourFadePlan plan(RenMaterial(), 2,
                               CtlCountedPtr<PhysVector3dPlan>(new ConstantVector(MexVec3(300, 128, -5), 1.0)), 0,
                               emissive);
        // Reads the second of the two materials, so a plan that coloured just the first would
        // fail.
        const RenMaterial& material = (*plan.materials(0.5, 0))[1];
        const RenColour colour = emissive ? material.emissive() : material.diffuse();
        EXPECT_FLOAT_EQ(colour.r(), 1.0f);
        EXPECT_FLOAT_EQ(colour.g(), 128.0f / 255.0f);
        EXPECT_FLOAT_EQ(colour.b(), 0.0f);
        EXPECT_FLOAT_EQ(colour.alpha(), 1.0f);
    }
}

TEST(W4dMaterialPlans, MeshAlphaIsUnclamped)
{
    // The same 1.7 that the simple alpha plan cuts to 1 comes through here as it is, so whoever
    // uses this value has to allow for alphas beyond 1.
    W4dMeshAlphaPlan plan(1.0, 0, CtlCountedPtr<PhysScalarPlan>(new ConstantScalar(1.7f, 1.0)));
    EXPECT_FLOAT_EQ(plan.alpha(0.5), 1.7f);
}

TEST_F(W4dAppearanceTest, ColourPulsesSwingBetweenTheirColoursOnTheRightChannel)
{
    // Three cases in one level: a material with red emission, one with the same texture but black
    // emission, and one with a texture that the pulse does not name.
    RenMaterial glowing = textured("flame01_b.tga");
    glowing.setEmissive(RenColour(0.2f, 0.0f, 0.0f, 1.0f));
    RenMaterial plain = textured("flame01_b.tga");
    plain.setEmissive(RenColour(0.0f, 0.0f, 0.0f, 1.0f));
    RenMaterial untouched = textured("flame02_b.tga");
    // The swing begins and ends on the second colour, red, and reaches the first, blue, at half
    // its 2 s.
    W4dColourPulseData pulse("flame01_b", RenColour(0, 0, 1), RenColour(1, 0, 0), 2.0);
    EXPECT_EQ(pulse.texture(), texture("flame01_b.tga")) << "the name gains .tga";

    // Holds bare pointers. The pulse is a local declared before the plan, so it outlives the plan
    // that reads it.
    ctl_vector<const W4dColourPulseData*> pulses;
    pulses.push_back(&pulse);
    ctl_vector<CtlCountedPtr<RenMaterialVec>> levels;
    levels.push_back(materialsOf({glowing, plain, untouched}));
    W4dColourPulsePlan plan(pulses, levels);
    EXPECT_DOUBLE_EQ(plan.duration(), 2.0);
    // Whole multiples of 2 s show red; 1 s and 3 s, half a period on, show blue. Time runs back
    // from 4.0 to 1.0 here, so the plan must not depend on being asked in ascending order.
    for (double t : {0.0, 2.0, 4.0, 1.0, 3.0})
    {
        const RenMaterialVec& materials = *plan.materials(t, 0);
        const bool second = t == 0.0 || t == 2.0 || t == 4.0;
        EXPECT_FLOAT_EQ(materials[0].emissive().r(), second ? 1.0f : 0.0f) << t;
        EXPECT_FLOAT_EQ(materials[0].emissive().b(), second ? 0.0f : 1.0f) << t;
        // Without emission there is nothing to pulse in that channel, so the diffuse colour takes
        // the swing and the emission stays black.
        EXPECT_FLOAT_EQ(materials[1].diffuse().r(), second ? 1.0f : 0.0f) << "black emission pulses the diffuse";
        EXPECT_FLOAT_EQ(materials[1].emissive().r(), 0.0f);
        EXPECT_EQ(materials[2], untouched) << "no pulse names its texture";
    }
    EXPECT_EQ((*levels[0])[0], glowing) << "the given list is copied";

    // The pulses run side by side, so the length of the whole is the longest of them: 2.0 and 0.5
    // give 2.0, not 2.5.
    W4dMultiColourPulseData data(2, 0);
    data.add(new W4dColourPulseData("flame01_b", RenColour(0), RenColour(1), 2.0));
    data.add(new W4dColourPulseData("flame02_b", RenColour(0), RenColour(1), 0.5));
    EXPECT_DOUBLE_EQ(data.duration(), 2.0);
}

TEST(W4dTextureCycle, FileNamesAndTimedPositions)
{
    // The number goes in front of the underscore suffix, or at the end when there is none, and is
    // padded to two digits. A third digit is kept, as in glow100.tga.
    EXPECT_EQ(w4dCycleTextureFileName("flame_b", 8), "flame08_b.tga");
    EXPECT_EQ(w4dCycleTextureFileName("flame_b", 11), "flame11_b.tga");
    EXPECT_EQ(w4dCycleTextureFileName("lava_a", 1), "lava01_a.tga");
    EXPECT_EQ(w4dCycleTextureFileName("glow", 9), "glow09.tga");
    EXPECT_EQ(w4dCycleTextureFileName("glow", 100), "glow100.tga");

    // Four textures in 2 s give 0.5 s each, counted from the start index and wrapped at 4. With
    // start 2, time 0.5 gives 2 + 1 = 3 and time 1.0 gives 2 + 2 = 4, which wraps to 0. The last
    // row lies just below the end: rounding must not carry 3.9999999998 up to 4.
    const struct
    {
        double time;
        std::uint32_t start;
        std::uint32_t shown;
    } cases[] = {{0.4, 0, 0}, {0.5, 0, 1}, {1.9, 0, 3}, {2.0, 0, 0}, {0.0, 2, 2}, {0.5, 2, 3}, {1.0, 2, 0},
                 {1.9999999999, 0, 3}};
    for (const auto& c : cases)
        EXPECT_EQ(W4dTimedTextureCyclePlan::position(c.time, 2.0, c.start, 4), c.shown) << c.time << " " << c.start;
}

TEST_F(W4dAppearanceTest, ATimedCycleChangesTheTexturesOfItsMaterialsOnly)
{
    // Level 0 has two materials on textures of the cycle and one outside it. Level 1 uses a cycle
    // texture too, so that its refusal below is due to the level and not to the texture.
    W4dEntity entity;
    entity.physicalObject(new MaterialObject(
        {materialsOf({textured("flame01_b.tga"), textured("flame03_b.tga"), textured("stone.tga")}),
         materialsOf({textured("flame01_b.tga")})}));
    W4dTextureCycleDataTimeBasedI data(10.0, 0, 1);
    // Textures 1 to 4 within 2 s. The cycle repeats for as long as the data's own 10 s last.
    data.add(new W4dTextureCycleDataI("flame_b", 1, 4), 2.0);
    data.apply(&entity, 0.0, 1, 0);

    // Both cycled materials advance together, each from its own texture: flame03_b has index 2, so
    // at 1.9 s it stands at 2 + 3 = 5, which wraps to 1, flame02_b.
    const struct
    {
        double time;
        const char* first;
        const char* third;
    } cases[] = {{0.4, "flame01_b.tga", "flame03_b.tga"},
                 {0.5, "flame02_b.tga", "flame04_b.tga"},
                 {1.0, "flame03_b.tga", "flame01_b.tga"},
                 {1.9, "flame04_b.tga", "flame02_b.tga"},
                 {2.0, "flame01_b.tga", "flame03_b.tga"}};
    for (const auto& c : cases)
    {
        const RenMaterialVec& materials = *overrides(entity, c.time);
        EXPECT_EQ(materials[0].texture(), texture(c.first)) << c.time;
        EXPECT_EQ(materials[1].texture(), texture(c.third)) << c.time;
        EXPECT_EQ(materials[2].texture(), texture("stone.tga"));
    }
    // Preset to the opposite of what is expected, so the check fails if the call leaves the result
    // unwritten.
    W4dEntityPlan::Result result = W4dEntityPlan::EVALUATED;
    overrides(entity, 0.5, 1, &result);
    EXPECT_EQ(result, W4dEntityPlan::NOT_FOR_THIS_LOD) << "level 1 is beyond the highest index";
}

// Runs without the device fixture: the count follows from first, last and hold alone.
TEST(W4dTextureCycle, FrameCountsOfSeveralCycles)
{
    // A cycle is (last - first + 1) * hold frames long. A length that is a multiple of the count
    // so far replaces it; any other multiplies it. So 4 then 8 gives 8, but 4 then 6 gives 24 and
    // not the least common multiple 12, and 8 then 4 gives 32. Three textures held for 2 frames
    // give 6.
    const struct
    {
        std::vector<std::array<std::uint32_t, 3>> entries; // first, last, hold
        std::uint64_t frames;
    } cases[] = {
        {{{1, 4, 1}, {1, 8, 1}}, 8},
        {{{1, 4, 1}, {1, 6, 1}}, 24},
        {{{1, 3, 2}}, 6},
        {{{1, 4, 1}, {5, 1, 1}, {1, 4, 0}}, 4}, // lengths of 0 are left out
        {{{1, 8, 1}, {1, 4, 1}}, 32},           // only a later multiple is spared
    };
    for (const auto& c : cases)
    {
        W4dCycleMultiTextureData data(1.0, c.entries.size());
        for (const auto& e : c.entries)
            data.add(new W4dCycleTextureData("none_x", e[0], e[1], e[2]));
        EXPECT_EQ(data.frameCount(), c.frames) << c.entries.size();
    }
    W4dCycleMultiTextureData big(1.0, 3);
    // No length is a multiple of the product before it, so they multiply to 7 * 11 * 13 * 17 =
    // 17017 frames.
    for (std::uint32_t n : {7u, 11u, 13u, 17u})
        big.add(new W4dCycleTextureData("none_x", 1, n, 1));
    EXPECT_GT(big.frameCount(), W4dCycleMultiTextureData::MAX_FRAMES);
}

TEST_F(W4dAppearanceTest, AFrameCycleStartsOnTheMaterialsTextureAndStepsOncePerWorldFrame)
{
    W4dEntity entity;
    entity.physicalObject(new MaterialObject({materialsOf({textured("flame03_b.tga"), textured("stone.tga")})}));
    W4dCycleMultiTextureData data(5.0, 1);
    data.add(new W4dCycleTextureData("flame_b", 1, 4, 1));
    data.apply(&entity, 0.0, 1, 0);

    W4dManager& manager = W4dManager::instance();
    // The texture shown depends on the world frame number modulo the cycle's 4 frames. Rendering
    // on to a multiple of 4 puts the cycle at its first step, so the expected list can begin with
    // the material's own texture.
    while (manager.frameNumber() % 4 != 0)
        manager.render();
    const char* expected[] = {"flame03_b.tga", "flame04_b.tga", "flame01_b.tga", "flame02_b.tga", "flame03_b.tga"};
    for (const char* name : expected)
    {
        // The time stays at 0.1 throughout: the steps come from the frame number alone.
        const RenMaterialVec& materials = *overrides(entity, 0.1);
        EXPECT_EQ(materials[0].texture(), texture(name)) << manager.frameNumber();
        EXPECT_EQ(materials[1].texture(), texture("stone.tga"));
        // Moves the frame number on by one, and with it the cycle. It must follow the checks, or
        // the first texture would be skipped.
        manager.render();
    }

    // Over the frame cap: nothing is queued.
    W4dEntity other;
    other.physicalObject(new MaterialObject({materialsOf({textured("flame03_b.tga")})}));
    W4dCycleMultiTextureData big(1.0, 4);
    for (std::uint32_t n : {7u, 11u, 13u, 17u})
        big.add(new W4dCycleTextureData("flame_b", 1, n, 1));
    // The 17017 frames exceed the cap, so apply() leaves the entity without a plan, although its
    // texture does belong to the cycles.
    big.apply(&other, 0.0, 1, 0);
    EXPECT_FALSE(other.entityPlan().hasMaterialPlan());
}

TEST_F(W4dAppearanceTest, FiveFramesShowFrameZeroAtWorldFrameTen)
{
    CtlCountedPtr<W4dCycleMultiTexturePlan::Frames> frames(new W4dCycleMultiTexturePlan::Frames());
    // A different grey in each frame. The check below compares addresses, though, so the plan has
    // to hand out the stored lists themselves and not copies.
    for (int i = 0; i < 5; ++i)
        frames->push_back(materialsOf({RenMaterial(RenColour(0.1f * i))}));
    W4dCycleMultiTexturePlan plan(frames, 0, 1.0, 1, 0);
    W4dManager& manager = W4dManager::instance();
    // Five is not a power of two, so the wrap has to be a true modulo: world frame 10 shows frame
    // 0, as 10 % 5 = 0.
    while (manager.frameNumber() % 5 != 0)
        manager.render();
    // Runs to 5 inclusive, so that the sixth look is back at frame 0.
    for (int i = 0; i <= 5; ++i)
    {
        EXPECT_EQ(&plan.materials(0.0, 0), &(*frames)[i % 5]);
        manager.render();
    }
    EXPECT_FALSE(plan.appliesToLOD(1));
}

TEST_F(W4dAppearanceTest, TheCycledTextureIsWhatTheDeviceDraws)
{
    // A quad filling the view at depth 10, its material on the first texture of the cycle.
    CtlCountedPtr<RenMesh> mesh;
    RenMesh::create(mesh);
    const RenMaterial material = textured("flame01_b.tga");
    // Depth runs along x, so the quad is spread in y and z. It fills the view, which puts the
    // sampled pixel on it.
    const RenMeshVertex a = mesh->addVertex(MexPoint3d(10, -20, -20), MexPoint2d(0, 0));
    const RenMeshVertex b = mesh->addVertex(MexPoint3d(10, 20, -20), MexPoint2d(1, 0));
    const RenMeshVertex c = mesh->addVertex(MexPoint3d(10, 20, 20), MexPoint2d(1, 1));
    const RenMeshVertex d = mesh->addVertex(MexPoint3d(10, -20, 20), MexPoint2d(0, 1));
    mesh->addTriangle(a, b, c, material);
    mesh->addTriangle(a, c, d, material);
    // The mesh hands its list over in a unique_ptr. It is released into a counted pointer because
    // the object shares its levels; without release() both pointers would delete the list.
    std::unique_ptr<RenMaterialVec> own;
    mesh->materials(own);
    CtlCountedPtr<RenMaterialVec> meshMaterials(own.release());

    W4dEntity entity;
    // The object carries the mesh's own list, so the override list has the same order and the mesh
    // can draw with it by material index.
    entity.physicalObject(new MaterialObject({meshMaterials}));
    W4dTextureCycleDataTimeBasedI data(10.0, 0, 1);
    data.add(new W4dTextureCycleDataI("flame_b", 1, 4), 2.0);
    data.apply(&entity, 0.0, 1, 0);

    // The times lie 0.1 s into each 0.5 s step, clear of the changes, so the four rows meet
    // textures 1 to 4 in turn.
    const struct
    {
        double time;
        int r, g, b;
    } cases[] = {{0.1, 255, 0, 0}, {0.6, 0, 255, 0}, {1.1, 0, 0, 255}, {1.6, 255, 255, 0}};
    for (const auto& c : cases)
    {
        // Holds the list by counted pointer for as long as the mesh draws with it.
        const CtlCountedPtr<RenMaterialVec> materials = overrides(entity, c.time);
        startFrameAndViewport();
        mesh->render(MexTransform3d(), *materials, nullptr, 1.0f, false);
        endViewportAndFrame();
        EXPECT_TRUE(pixelNear(pixelAt(32, 24), c.r, c.g, c.b)) << c.time << std::hex << " " << pixelAt(32, 24);
    }
}

TEST_F(W4dAppearanceTest, TheAtlasPlanGoesToTheLinkThatDrawsTheAtlas)
{
    const RenTexture atlas = texture("icons_a.tga");
    // The layout is dereferenced further down, so the test stops here if the atlas has none.
    ASSERT_TRUE(atlas.hasLayout());
    RenMaterial onAtlas = textured("icons_a.tga");
    ASSERT_TRUE(onAtlas.hasTextureEffect());

    W4dEntity root;
    W4dEntity* pBody = new W4dEntity(&root, at(0, 0, 0));
    pBody->physicalObject(new MaterialObject({materialsOf({textured("stone.tga")})}));
    // Made without a parent: makeComposite() below attaches it to the body as a link.
    W4dEntity* pBanner = new W4dEntity(nullptr, at(0, 0, 1));
    pBanner->physicalObject(new MaterialObject({materialsOf({onAtlas})}));
    W4dEntity::Entities parts;
    parts.push_back(pBanner);
    pBody->makeComposite(parts);

    // The second tile name is not in the layout. The call reports this and leaves the banner
    // without a plan.
    EXPECT_FALSE(addTextureWelderUVPlanByName(pBody, "icons_a.tga", "sword", "dragon", 0.0, 1, 0, 5.0, 0));
    EXPECT_FALSE(pBanner->entityPlan().hasUVPlan());
    // Tile names are matched without regard to case. The body itself draws another texture, so the
    // search has to go on to the links, and the banner gets the plan.
    ASSERT_TRUE(addTextureWelderUVPlanByName(pBody, "icons_a.tga", "SWORD", "shield", 0.0, 1, 0, 5.0, 0));
    EXPECT_FALSE(pBody->entityPlan().hasUVPlan());
    ASSERT_TRUE(pBanner->entityPlan().hasUVPlan());

    std::size_t from = 0;
    std::size_t to = 0;
    ASSERT_TRUE(atlas.layout()->find("sword", from));
    ASSERT_TRUE(atlas.layout()->find("shield", to));
    CtlCountedPtr<RenUVTransform> transform;
    std::uint32_t nObsolete = 0;
    std::uint32_t maxLOD = 0;
    ASSERT_EQ(pBanner->entityPlan().uvTransform(1.0, 0, &transform, &maxLOD, &nObsolete), W4dEntityPlan::EVALUATED);
    // The mesh is mapped to the first tile, so moving it to the second takes the difference of the
    // two tile offsets, not the offset of the second.
    const MexVec2& offset = static_cast<const RenUVTranslation&>(*transform).translation();
    EXPECT_FLOAT_EQ(offset.x(), atlas.layout()->uvOffset(to).x() - atlas.layout()->uvOffset(from).x());
    EXPECT_FLOAT_EQ(offset.y(), atlas.layout()->uvOffset(to).y() - atlas.layout()->uvOffset(from).y());
    EXPECT_TRUE(transform->appliesTo(atlas));

    // The same through the animation data, and a UV entry whose texture no mesh draws.
    W4dUVTXWTranslateData welded("icons_a.tga", 2.0, 0, static_cast<std::uint32_t>(from),
                                 static_cast<std::uint32_t>(to));
    W4dEntity single;
    single.physicalObject(new MaterialObject({materialsOf({onAtlas})}));
    // Here the tiles are given by index, with the values found in the layout above, and not by
    // name.
    welded.apply(&single, 0.0, 1, 0);
    EXPECT_TRUE(single.entityPlan().hasUVPlan());
    // Serves for both calls that follow. The first must leave no plan behind, or the second check
    // would prove nothing.
    W4dEntity other;
    other.physicalObject(new MaterialObject({materialsOf({onAtlas})}));
    W4dUVTranslateData("stone", 2.0, 0, MexVec2(1, 0), MexVec2(0, 0)).apply(&other, 0.0, 1, 0);
    EXPECT_FALSE(other.entityPlan().hasUVPlan());
    W4dUVTranslateData("", 2.0, 0, MexVec2(1, 0), MexVec2(0, 0)).apply(&other, 0.0, 1, 0);
    EXPECT_TRUE(other.entityPlan().hasUVPlan()) << "no name: no texture test";
}

TEST_F(W4dAppearanceTest, MaterialKindsCoverTheLevelsTheObjectHas)
{
    W4dEntity entity;
    entity.physicalObject(new MaterialObject({materialsOf({RenMaterial()}),
                                              materialsOf({RenMaterial(), RenMaterial(), RenMaterial()}),
                                              materialsOf({RenMaterial(), RenMaterial()})}));
    // The highest level asked for is 5, while the object has levels 0 to 2.
    W4dSimpleAlphaData data(CtlCountedPtr<PhysScalarPlan>(new ConstantScalar(0.5f, 1.0)), RenMaterial(), 0, 5);
    data.apply(&entity, 0.0, 1, 0);
    const CtlCountedPtr<RenMaterialVec> materials = overrides(entity, 0.5, 2);
    // Guards the dereferences that follow.
    ASSERT_TRUE(materials.isSet()) << "levels 0 to 2 are covered";
    // The levels hold 1, 3 and 2 materials and share one list. With 3 entries it is long enough
    // for the material indices of any of them.
    EXPECT_EQ(materials->size(), 3u) << "as many as the largest level has";
    EXPECT_FLOAT_EQ((*materials)[0].diffuse().alpha(), 0.5f);

    W4dEntity bare;
    // It has a level, but the level is empty, so the largest material count is 0.
    bare.physicalObject(new MaterialObject({materialsOf({})}));
    data.apply(&bare, 0.0, 1, 0);
    EXPECT_FALSE(bare.entityPlan().hasMaterialPlan()) << "no materials, no plan";
}

TEST_F(W4dAppearanceTest, LightsLiveForTheirLifetimeTimesTheRepetitions)
{
    W4dManager& manager = W4dManager::instance();
    W4dDeletionQueue& queue = W4dDeletionQueue::instance();
    W4dEntity root;
    W4dEntity* pLamp = new W4dEntity(&root, at(0, 0, 0));

    // The queue is shared, so the checks count from its present size and not from 0.
    const std::size_t queued = queue.size();
    W4dLightData endless;
    endless.colour(RenColour(1, 1, 1));
    // Starts at 1.0 and asks for three repetitions. A lifetime without end has no end time to
    // queue, however often it is repeated.
    endless.apply(pLamp, 1.0, 3, 0);
    ASSERT_NE(endless.lastLight(), nullptr);
    EXPECT_EQ(endless.lastLight()->pParent(), pLamp);
    EXPECT_EQ(endless.lastLight()->scope(), W4dLight::LOCAL);
    // A local light made by apply() lights the entity it is attached to. The size is asserted
    // because element 0 is read next.
    ASSERT_EQ(endless.lastLight()->litEntities().size(), 1u);
    EXPECT_EQ(endless.lastLight()->litEntities()[0], pLamp);
    EXPECT_EQ(queue.size(), queued) << "the default lifetime never ends";

    W4dLightData timed;
    timed.lifetime(2.0);
    // Due at 1.0 + 3 * 2.0 = 7.0.
    timed.apply(pLamp, 1.0, 3, 0);
    W4dLight* pTimed = timed.lastLight();
    EXPECT_EQ(queue.size(), queued + 1);

    W4dLightData pulsed;
    pulsed.lightType(W4dLightData::DIRECTIONAL);
    pulsed.scope(W4dLightData::GLOBAL);
    // No lifetime is set, so the 1.5 s of the intensity plan take its place: with two repetitions
    // the light is due at 1.0 + 2 * 1.5 = 4.0.
    pulsed.intensityPlan(CtlCountedPtr<PhysScalarPlan>(new ConstantScalar(1.0f, 1.5)));
    pulsed.apply(pLamp, 1.0, 2, 0);
    W4dLight* pPulsed = pulsed.lastLight();
    EXPECT_EQ(pPulsed->scope(), W4dLight::GLOBAL);
    EXPECT_TRUE(pPulsed->isEnabled());

    // Compares pointer values and does not follow pEntity, so it can be asked about a light that
    // has already been deleted.
    const auto isChild = [pLamp](const W4dEntity* pEntity) {
        for (W4dEntity* pChild = pLamp->pFirstChild(); pChild; pChild = pChild->pNextSibling())
            if (pChild == pEntity)
                return true;
        return false;
    };
    manager.setTime(3.9);
    queue.update();
    EXPECT_TRUE(isChild(pPulsed));
    // Slightly past 4.0, because the queue does nothing at a time equal to its next check.
    manager.setTime(4.01);
    queue.update();
    EXPECT_FALSE(isChild(pPulsed)) << "1.5 s of the plan, twice";
    EXPECT_TRUE(isChild(pTimed));
    manager.setTime(7.01);
    queue.update();
    EXPECT_FALSE(isChild(pTimed)) << "2 s, three times";
    EXPECT_TRUE(isChild(endless.lastLight()));
    // Puts the shared clock back for the tests that follow.
    manager.setTime(0.0);
}
