// Light records, indices, and a quad lit by a directional light read back headless.

#include "readback.hpp"

#include "render/device.hpp"
#include "render/impl/devicei.hpp"
#include "render/impl/ilight.hpp"
#include "render/light.hpp"
#include "render/lightmanager.hpp"
#include "render/lightindexpool.hpp"
#include "render/material.hpp"
#include "render/matbody.hpp"
#include "render/vertex.hpp"

#include "platform/gfx/device.hpp"
#include "platform/gfx/faults.hpp"
#include "platform/gfx/trace.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <sstream>

namespace gfx = platform::gfx;

// New indices are given out without gaps, and freed ones are used first, the latest freed before
// the others: after 0 and 3 are freed, 3 comes back before 0.
TEST(RenLightIndexPool, DenseAndReused)
{
    RenLightIndexPool pool;
    EXPECT_EQ(pool.allocate(), 0u);
    EXPECT_EQ(pool.allocate(), 1u);
    EXPECT_EQ(pool.allocate(), 2u);
    pool.free(1);
    EXPECT_EQ(pool.allocate(), 1u);
    EXPECT_EQ(pool.allocate(), 3u);
    pool.free(0);
    pool.free(3);
    EXPECT_EQ(pool.allocate(), 3u);
    EXPECT_EQ(pool.allocate(), 0u);
}

TEST(RenLight, PointLightDefaultsAndIntensity)
{
    RenPointLight light(50);
    const RenIAttenuatedLight& record = light.attenuatedRecord();
    EXPECT_EQ(record.constantAttenuation(), 0.0f);
    EXPECT_EQ(record.linearAttenuation(), 0.7f);
    EXPECT_EQ(record.quadraticAttenuation(), 0.3f);
    EXPECT_EQ(light.range(), 50.0f);
    // 1 / 50, kept beside the range and therefore to be updated with it.
    EXPECT_FLOAT_EQ(record.reciprocalRange(), 0.02f);

    // No attenuation at all: g = 100000 at every sample, so the integral is 4/3 pi R^3 x 100000.
    light.setLinearAttenuation(0);
    light.setQuadraticAttenuation(0);
    light.setColour(RenColour(1, 1, 1));
    const double sphere = 4.0 / 3.0 * std::numbers::pi * 50.0 * 50.0 * 50.0;
    // The three channels of white are each weighted by 0.3333, so the result is just under the
    // plain integral. The tolerance is a thousandth of it.
    EXPECT_NEAR(light.totalIntensity(), 3 * 0.3333 * sphere * 100000, sphere * 100000 * 1e-3);

    // The cache follows the range it integrates over.
    light.attenuatedRecord().setRange(25);
    EXPECT_NEAR(light.totalIntensity(), 3 * 0.3333 * sphere / 8 * 100000, sphere / 8 * 100000 * 1e-3);

    std::ostringstream text;
    text << RenPointLight(10);
    // rfind at position 0 tests for a prefix; the position printed after it is left open.
    EXPECT_EQ(text.str().rfind("Point light, RenColour: (1,1,1) pos=", 0), 0u) << text.str();
    EXPECT_NE(text.str().find(" atten: (c=0,l=0.7,q=0.3) range=10"), std::string::npos) << text.str();
}

// The flat colour stands for a surface facing up: light going straight down adds its full colour,
// 0.1 + 0.5 = 0.6, while light from the side or from below adds nothing.
TEST(RenLight, FlatColourOfDirectionalLights)
{
    struct Case
    {
        MexVec3 direction;
        float expected;
    };
    const Case cases[] = {{MexVec3(0, 0, -1), 0.5f}, {MexVec3(0, 0, 1), 0.0f}, {MexVec3(1, 0, 0), 0.0f}};
    for (const Case& c : cases)
    {
        RenDirectionalLight light;
        light.setColour(RenColour(0.5f, 0.5f, 0.5f, 1));
        light.setDirection(c.direction);
        RenColour sum(0.1f, 0.1f, 0.1f, 0.5f);
        light.record().addToFlatColour(sum);
        EXPECT_FLOAT_EQ(sum.r(), 0.1f + c.expected);
        // A light that adds nothing must leave alpha alone as well.
        EXPECT_FLOAT_EQ(sum.alpha(), c.expected > 0 ? 1.0f : 0.5f);
    }
    // A point light has no single direction and adds nothing to the flat colour.
    RenPointLight point(5);
    RenColour sum;
    point.record().addToFlatColour(sum);
    EXPECT_EQ(sum.r(), 0.0f);
}

namespace
{
// Keeps one headless device per test, reached through the global device pointer. Entries in the
// trace are not cleared here, so a test that counts calls clears them itself.
class RenLitQuad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gfx::Faults::instance().reset();
        pDevice_ = std::make_unique<RenDevice>(nullptr, true, 64, 48);
    }
    void TearDown() override
    {
        gfx::Trace::instance().enable(false);
        pDevice_.reset();
    }
    static gfx::Device* d3d() { return RenIDevice::pRenIDev()->d3dDevice(); }

    // Reads the whole back buffer on every call.
    std::uint32_t pixelAt(std::uint32_t x, std::uint32_t y) { return rentest::readBackAsStored().at(x, y); }

    std::unique_ptr<RenDevice> pDevice_;
};

int channel(std::uint32_t pixel, int shift)
{
    return int((pixel >> shift) & 0xFF);
}
} // namespace

// Works on the graphics device directly, without the light manager, so the result depends only on
// the states set here.
TEST_F(RenLitQuad, DirectionalLightFollowsTheLightingFormula)
{
    ASSERT_TRUE(pDevice_->startFrame());
    gfx::Device* pD = d3d();
    const gfx::Matrix identity = gfx::Matrix::identity();
    // With identity matrices the quad's corners at -1 and 1 are the edges of the viewport, so the
    // middle pixel is covered.
    pD->setTransform(gfx::TransformState::world, &identity);
    pD->setTransform(gfx::TransformState::view, &identity);
    pD->setTransform(gfx::TransformState::projection, &identity);
    pD->setRenderState(gfx::RenderState::zEnable, 0);
    pD->setRenderState(gfx::RenderState::cullMode, gfx::cull::none);
    pD->setRenderState(gfx::RenderState::lighting, 1);
    pD->setRenderState(gfx::RenderState::ambient, 0);
    // The vertices carry no colour, so diffuse has to come from the material.
    pD->setRenderState(gfx::RenderState::diffuseMaterialSource, gfx::materialSource::material);

    RenMaterial material(RenColour(1.0f, 0.5f, 0.25f));
    const_cast<RenIMatBody&>(material.body()).apply(RenIDevice::pRenIDev(), false);

    // Light from above and in front: the surface facing the viewer (normal -z) takes cos = 0.8.
    RenDirectionalLight light;
    light.setColour(RenColour(0.9f, 0.9f, 0.9f));
    light.setDirection(MexVec3(0, -0.6f, 0.8f));
    RenILight& record = light.record();
    RenLightIndexPool pool;
    // The index has to be set before apply, which sends the light to the device under that number.
    record.index(pool.allocate());
    record.apply(pD);
    // Tracing starts after apply, so that only the two enable calls are counted. The second
    // changes nothing and must not reach the device.
    gfx::Trace::instance().clear();
    gfx::Trace::instance().enable(true);
    record.enable(pD, true);
    record.enable(pD, true);
    EXPECT_EQ(gfx::Trace::instance().count("lightEnable"), 1u);
    EXPECT_TRUE(record.switched());

    const MexVec3 normal(0, 0, -1);
    const RenIBasicVertex quad[4] = {
        RenIBasicVertex(MexPoint3d(-1, -1, 0.5f), normal, MexPoint2d(0, 0)),
        RenIBasicVertex(MexPoint3d(-1, 1, 0.5f), normal, MexPoint2d(0, 0)),
        RenIBasicVertex(MexPoint3d(1, -1, 0.5f), normal, MexPoint2d(0, 0)),
        RenIBasicVertex(MexPoint3d(1, 1, 0.5f), normal, MexPoint2d(0, 0)),
    };
    pD->setVertexShader(RenIBasicVertex::fvf);
    ASSERT_EQ(pD->drawPrimitiveUP(gfx::PrimitiveType::triangleStrip, 2, quad, sizeof(RenIBasicVertex)), gfx::ok);

    // diffuse(material) x diffuse(light) x max(0, N . -L), no ambient, no emissive.
    const double cosine = 0.8;
    // 0.9 x 0.8 = 0.72, which gives 184, 92 and 46 for the material's 1, 0.5 and 0.25. The
    // tolerance of 2 below takes up rounding.
    const int r = int(std::lround(1.0 * 0.9 * cosine * 255));
    const int g = int(std::lround(0.5 * 0.9 * cosine * 255));
    const int b = int(std::lround(0.25 * 0.9 * cosine * 255));
    const std::uint32_t pixel = pixelAt(32, 24);
    EXPECT_NEAR(channel(pixel, 16), r, 2) << std::hex << pixel;
    EXPECT_NEAR(channel(pixel, 8), g, 2) << std::hex << pixel;
    EXPECT_NEAR(channel(pixel, 0), b, 2) << std::hex << pixel;
    pDevice_->endFrame();
}

namespace
{
// Uses the manager of the current device, so each test begins with a new one.
class RenLightManagerTest : public RenLitQuad
{
protected:
    static RenLightManager& manager() { return RenIDevice::pRenIDev()->lightManager(); }
    static std::size_t traced(const char* prefix) { return gfx::Trace::instance().count(prefix); }
};
} // namespace

// Removing b frees index 1, which d takes; e then gets the next new one, 3.
TEST_F(RenLightManagerTest, IndicesAreReused)
{
    RenDirectionalLight a, b, c, d, e;
    manager().addLight(&a);
    manager().addLight(&b);
    manager().addLight(&c);
    EXPECT_EQ(a.record().index(), 0u);
    EXPECT_EQ(b.record().index(), 1u);
    EXPECT_EQ(c.record().index(), 2u);
    manager().removeLight(&b);
    // A removed light must not keep its number, since another light may hold it by now.
    EXPECT_EQ(b.record().index(), RenILight::noIndex);
    manager().addLight(&d);
    manager().addLight(&e);
    EXPECT_EQ(d.record().index(), 1u);
    EXPECT_EQ(e.record().index(), 3u);
    // The manager was given the addresses of local lights and outlives them until TearDown, so
    // they are taken out before the test ends.
    manager().removeLight(&a);
    manager().removeLight(&c);
    manager().removeLight(&d);
    manager().removeLight(&e);
    // Removing null is allowed and does nothing.
    manager().removeLight(nullptr);
}

TEST_F(RenLightManagerTest, SwitchingAndRemoval)
{
    gfx::Trace::instance().clear();
    gfx::Trace::instance().enable(true);
    // On by construction, registered: disabled until switched off and on again.
    RenDirectionalLight light;
    manager().addLight(&light);
    EXPECT_EQ(traced("setLight"), 1u);
    EXPECT_FALSE(light.record().isEnabledOnDevice());
    // The light already counts as on, so this is no change and the device is not told. Only the
    // switch off and on again below enables it.
    light.turnOn();
    EXPECT_FALSE(light.record().isEnabledOnDevice());
    light.turnOff();
    light.turnOn();
    EXPECT_TRUE(light.record().isEnabledOnDevice());
    EXPECT_EQ(manager().defaultSet().enabledCount(), 1u);

    // Unregistered: switching only sets the flag.
    RenDirectionalLight loose;
    loose.turnOff();
    loose.turnOn();
    // The flag was switched on before registration, and adding the light still does not enable it
    // on the device.
    manager().addLight(&loose);
    EXPECT_FALSE(loose.record().isEnabledOnDevice());

    // A snapshot holding the light, then the light removed while on: no set keeps it.
    RenSnapshotHandle snapshot = manager().snapshot();
    // Removal has to reach the default set, the snapshot taken before it and the device; a set
    // that kept the record would point to a light that may be gone.
    manager().removeLight(&light);
    EXPECT_FALSE(manager().defaultSet().contains(&light.record()));
    EXPECT_FALSE(static_cast<RenLightSet&>(*snapshot).contains(&light.record()));
    EXPECT_FALSE(light.record().isEnabledOnDevice());
    manager().removeLight(&loose);
}

TEST_F(RenLightManagerTest, LightingOffGivesTheFlatColourToPrelitMaterials)
{
    RenDirectionalLight down;
    down.setColour(RenColour(0.5f, 0.5f, 0.5f));
    down.setDirection(MexVec3(0, 0, -1));
    manager().addLight(&down);
    // Off and on again, because a light that is on by construction is not enabled by being added.
    down.turnOff();
    down.turnOn();
    manager().setAmbient(RenColour(0.25f, 0.25f, 0.25f));
    manager().refreshForViewport();
    // The ambient 0.25 plus 0.5 from the light shining straight down.
    EXPECT_FLOAT_EQ(manager().flatColour().r(), 0.75f);

    // The lights are switched off on the device, but the flat colour is kept for the materials
    // prelit below.
    manager().disableLighting();
    EXPECT_EQ(manager().defaultSet().enabledCount(), 0u);
    EXPECT_FALSE(down.record().isEnabledOnDevice());
    RenMaterial material(RenColour(1, 0.5f, 0));
    std::uint32_t colour = 0;
    EXPECT_EQ(manager().prelightMaterial(material, &colour), 1);
    // The material times 0.75: 191 is 0xBF, 0.375 x 255 rounds to 96, which is 0x60, and blue
    // stays 0.
    EXPECT_EQ(colour, 0xFFBF6000u) << std::hex << colour;
    // The light is now in the returned colour, and the material's own diffuse has been set to
    // black.
    EXPECT_TRUE(material.isDiffuseBlack());

    manager().enableLighting();
    // The light enabled before disableLighting comes back without being switched by hand.
    EXPECT_TRUE(down.record().isEnabledOnDevice());
    RenMaterial plain(RenColour(0, 1, 0));
    // With lighting on nothing is worked in: the result is 0 and the colour is the material's own
    // diffuse.
    EXPECT_EQ(manager().prelightMaterial(plain, &colour), 0);
    EXPECT_EQ(colour, 0xFF00FF00u) << std::hex << colour;
    // Red was 0 before the call: the diffuse colour has moved into the returned value, and the
    // material is left with full red.
    EXPECT_EQ(plain.diffuse().r(), 1.0f);
    manager().removeLight(&down);
}
