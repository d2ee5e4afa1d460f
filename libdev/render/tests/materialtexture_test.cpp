// The texture side of materials: texture effects, their part in interning, and persistence.

#include "render/matbody.hpp"
#include "render/material.hpp"
#include "render/materialmanager.hpp"
#include "render/mtgeneric.hpp"
#include "render/mtsingletex.hpp"

#include "effectsfixture.hpp"

#include "persistence/persistence.hpp"
#include "persistence/vector.hpp"

#include <sstream>

namespace gfx = platform::gfx;
using TSS = gfx::StageState;

namespace
{
class RenMaterialTextureTest : public RenEffectsTest
{
protected:
    // Called again with the same name, it has to give an equal texture; the comparisons below rely
    // on that.
    static RenTexture texture(const char* name) { return RenTexManager::instance().createTexture(name); }
    static std::string printed(const RenMaterial& material)
    {
        std::ostringstream out;
        material.print(out);
        return out.str();
    }
};
} // namespace

TEST_F(RenMaterialTextureTest, ATextureGivesASingleTextureEffectAndItsAlpha)
{
    RenMaterial plain(RenColour(1, 0, 0));
    EXPECT_FALSE(plain.hasTextureEffect());
    EXPECT_TRUE(plain.texture().isNull());
    // rfind from position 0 that returns 0 is a test for the prefix; the colour text after it
    // stays open.
    EXPECT_EQ(printed(plain).rfind("material: no texture, ", 0), 0u);

    RenMaterial a(RenColour(1, 0, 0));
    RenMaterial b(RenColour(0, 1, 0));
    a.setTexture(texture("stone_ba.tga"));
    b.setTexture(texture("stone_ba.tga"));
    ASSERT_TRUE(a.hasTextureEffect());
    // operator-> hands out the plain pointer, which dynamic_cast needs to tell the kind of effect.
    EXPECT_NE(dynamic_cast<const RenMTSingleTex*>(a.textureEffect().operator->()), nullptr);
    EXPECT_EQ(a.texture(), texture("stone_ba.tga"));
    EXPECT_TRUE(a.body().isBilinear());
    // The diffuse colour is opaque, so both flags must come from the texture.
    EXPECT_TRUE(a.hasAlpha());
    EXPECT_TRUE(a.isTranslucent());
    EXPECT_EQ(printed(a).rfind("material: stone_ba.tga, ", 0), 0u) << printed(a);
    // Textured bodies hash by the texture's id whatever their colours.
    EXPECT_EQ(a.body().hashValue(), a.texture().id() & 1023u);
    // The hash is the low ten bits of the id: an id of 1030 would give 6 for both bodies, although
    // one is red and the other green.
    EXPECT_EQ(a.body().hashValue(), b.body().hashValue());
    EXPECT_FALSE(a == b);

    // The same texture and colour: one body; a clamp makes another.
    RenMaterial c(RenColour(1, 0, 0));
    c.setTexture(texture("stone_ba.tga"));
    EXPECT_EQ(&c.body(), &a.body());
    // `c` shares the body of `a` here, so the clamp has to go to a copy, effect included.
    // Otherwise `a` would be clamped too.
    c.setTextureClamp(1);
    EXPECT_NE(&c.body(), &a.body());
    EXPECT_EQ(a.textureEffect()->clamp(), 0);

    // A partial diffuse alpha decides whatever the texture says; an override beats the texture.
    RenMaterial glass(RenColour(1, 1, 1, 0.5f));
    glass.setTexture(texture("stone.tga"));
    EXPECT_TRUE(glass.hasAlpha());
    EXPECT_TRUE(glass.isTranslucent());
    RenMaterial cut(RenMaterial::Private{});
    cut.setTexture(texture("stone_ba.tga"));
    // The same texture gave alpha above; the override takes it away.
    cut.privateBody().setTextureAlphaOverride(RenIMatBody::NO_ALPHA);
    EXPECT_FALSE(cut.hasAlpha());

    // Order: the untextured first.
    EXPECT_TRUE(*&plain.body() < a.body());
    EXPECT_FALSE(a.body() < plain.body());
}

TEST_F(RenMaterialTextureTest, ACopiedBodyClonesItsEffect)
{
    RenMaterial a(RenColour(1, 1, 1));
    a.setTexture(texture("stone.tga"));
    // At this point both handles still hold one body, and so one effect.
    RenMaterial b = a;
    // Any change that splits the body will do. The effect must be cloned along with it, since two
    // bodies with one effect would see each other's texture changes.
    b.setCoplanarPriority(3);
    ASSERT_NE(&a.body(), &b.body());
    EXPECT_NE(a.textureEffect().operator->(), b.textureEffect().operator->());
    EXPECT_TRUE(a.textureEffect()->sameContent(*b.textureEffect()));
}

TEST_F(RenMaterialTextureTest, ApplyPutsTheEffectOnTheStages)
{
    RenMaterial material(RenColour(1, 1, 1));
    material.setTexture(texture("stone_b.tga"));
    const_cast<RenIMatBody&>(material.body()).apply(idevice(), false);
    // Compares addresses: stage 0 must hold the very texture body the material refers to.
    EXPECT_EQ(idevice()->pTextureStateManager()->texture(0), &material.texture().body());
    EXPECT_EQ(stageState(0, TSS::colourOp), gfx::textureOp::modulate);
    EXPECT_EQ(stageState(0, TSS::magFilter), gfx::filter::linear);
    // A single texture uses stage 0 alone, so the next stage is switched off.
    EXPECT_EQ(stageState(1, TSS::colourOp), gfx::textureOp::disable);

    // Untextured: stage 0 does nothing.
    RenMaterial plain(RenColour(0, 0, 1));
    const_cast<RenIMatBody&>(plain.body()).apply(idevice(), false);
    // The textured material was applied just before, so stage 0 must be turned off rather than
    // left at modulate.
    EXPECT_EQ(stageState(0, TSS::colourOp), gfx::textureOp::disable);
    EXPECT_EQ(stageState(0, TSS::alphaOp), gfx::textureOp::disable);
}

TEST_F(RenMaterialTextureTest, PersistedMaterialsShareTheirBodiesAgain)
{
    // Both effect classes are registered before anything is streamed: the materials below carry a
    // single texture effect and a generic one.
    Persistence::instance().registerClass<RenMTSingleTex>();
    Persistence::instance().registerClass<RenMTGeneric>();
    RenMaterial textured(RenColour(0.5f, 0.25f, 1.0f, 0.5f));
    textured.setTexture(texture("stone_b.tga"));
    textured.setCoplanarPriority(5);
    textured.setSortPriority(-2);
    textured.setAdditiveAlpha(true);
    // A copy shares the body, so the stream gets one body through two handles.
    const RenMaterial same = textured;
    RenMaterial generic(RenColour(1, 1, 1));
    generic.setMultiTexture(RenMultiTexture::fromFile(SysPathName(demoTextures() + "/stone.mtd"), pDevice_.get()));

    std::stringstream bytes;
    {
        PerOstream out(bytes);
        out << textured << same << generic;
    }
    RenMaterial a, b, c;
    {
        PerIstream in(bytes);
        in >> a >> b >> c;
        ASSERT_FALSE(in.failed()) << in.errorText();
    }
    // Equal content meets the body already filed; both handles of the stream share it.
    EXPECT_EQ(&a.body(), &textured.body());
    // Both handles can meet the filed body because `textured` is still alive and holds it.
    EXPECT_EQ(&b.body(), &a.body());
    // These checks read the body that `textured` itself holds, so they show that reading the
    // stream has not altered it, for instance by turning the sign of -5 again.
    EXPECT_EQ(a.body().coplanarPriority(), -5);
    EXPECT_EQ(a.body().sortPriority(), -2);
    EXPECT_EQ(a.body().alphaBlendOp(), 2u);
    EXPECT_TRUE(a.body().isSharable());
    EXPECT_TRUE(a.body().hasAlpha());
    EXPECT_TRUE(a.body().isTranslucent());
    EXPECT_TRUE(a.body().isBilinear());
    // The generic effect was chosen again for this device.
    ASSERT_TRUE(c.hasTextureEffect());
    // The device is the same as when writing, so choosing again must arrive at the same quality.
    EXPECT_EQ(c.textureEffect()->quality(), generic.textureEffect()->quality());
    EXPECT_EQ(c.texture(), texture("stone.tga"));
}

TEST_F(RenMaterialTextureTest, ABodyReadFromAStreamKeepsItsFlags)
{
    // A private body is never merged: reading it registers a new one, read once for two handles.
    RenMaterial owned(RenMaterial::Private{});
    owned.privateBody().setTextureAlphaOverride(RenIMatBody::ONE_BIT_ALPHA);
    ctl_vector<RenMaterial> pair;
    pair.push_back(owned);
    // Private does not stop handles from sharing: both entries point to the body of `owned`.
    pair.push_back(owned);
    std::stringstream bytes;
    {
        PerOstream out(bytes);
        out << pair;
    }
    ctl_vector<RenMaterial> back;
    {
        PerIstream in(bytes);
        in >> back;
        ASSERT_FALSE(in.failed()) << in.errorText();
    }
    ASSERT_EQ(back.size(), 2u);
    const RenMaterial& a = back[0];
    const RenMaterial& b = back[1];
    // `owned` is still alive with equal content, and still the body read is a separate one.
    EXPECT_NE(&a.body(), &owned.body());
    EXPECT_EQ(&a.body(), &b.body());
    // Just the two handles in `back` count; the original and its copies in `pair` hold the other
    // body.
    EXPECT_EQ(a.body().handleCount(), 2u);
    EXPECT_TRUE(a.body().isPrivate());
    EXPECT_FALSE(a.body().isSharable());
    EXPECT_TRUE(a.body().hasAlpha());
    EXPECT_FALSE(a.body().isTranslucent());
    // The body read has been registered and got an index of its own.
    EXPECT_GE(a.body().index(), 1);
}
