// Materials put on the device, headless, counted through the graphics layer's trace.

#include "render/colour.hpp"
#include "render/device.hpp"
#include "render/impl/devicei.hpp"
#include "render/matbody.hpp"
#include "render/material.hpp"
#include "render/statemanager.hpp"

#include "platform/gfx/device.hpp"
#include "platform/gfx/faults.hpp"
#include "platform/gfx/trace.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace gfx = platform::gfx;

namespace
{
// Gives each test a headless device of its own and a trace holding just the calls made after that
// device was set up.
class RenMaterialApply : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Faults are reset before the device is created, so none left by an earlier test can
        // disturb its creation.
        gfx::Faults::instance().reset();
        pDevice_ = std::make_unique<RenDevice>(nullptr, true, 64, 48);
        // Cleared after creation, so the device's own setup calls do not enter the counts.
        gfx::Trace::instance().clear();
        gfx::Trace::instance().enable(true);
    }
    void TearDown() override
    {
        gfx::Trace::instance().enable(false);
        // The factor outlives the device and the test; left at 0.5 it would scale the alphas of
        // the next test.
        renSetAlphaFactor(1.0f);
        pDevice_.reset();
    }

    static RenIDevice* device() { return RenIDevice::pRenIDev(); }
    static std::size_t traced(const char* prefix) { return gfx::Trace::instance().count(prefix); }
    static std::uint32_t alphaRef()
    {
        // Starts at a value no test expects, so a query that writes nothing can't pass for 0.
        std::uint32_t value = 0xFFFF;
        device()->d3dDevice()->getRenderState(gfx::RenderState::alphaRef, &value);
        return value;
    }

    std::unique_ptr<RenDevice> pDevice_;
};
} // namespace

TEST_F(RenMaterialApply, SentOncePerBodyAndFactor)
{
    RenMaterial red(RenColour(1, 0, 0, 0.5f));
    // body() returns a const reference, while apply needs a mutable body.
    RenIMatBody& body = const_cast<RenIMatBody&>(red.body());
    body.apply(device(), false);
    // Same body and same factor: the second call sends nothing.
    body.apply(device(), false);
    EXPECT_EQ(traced("setMaterial"), 1u);

    gfx::Material sent;
    device()->d3dDevice()->getMaterial(&sent);
    EXPECT_EQ(sent.diffuse.a, 0.5f);

    // A new factor sends it again with the scaled alpha; the body keeps its own.
    renSetAlphaFactor(0.5f);
    body.apply(device(), false);
    EXPECT_EQ(traced("setMaterial"), 2u);
    device()->d3dDevice()->getMaterial(&sent);
    // 0.5 of the colour times the factor 0.5 gives 0.25, for ambient as well as diffuse.
    EXPECT_EQ(sent.diffuse.a, 0.25f);
    EXPECT_EQ(sent.ambient.a, 0.25f);
    EXPECT_EQ(red.diffuse().alpha(), 0.5f);

    // Another body is sent.
    RenMaterial blue(RenColour(0, 0, 1));
    const_cast<RenIMatBody&>(blue.body()).apply(device(), false);
    EXPECT_EQ(traced("setMaterial"), 3u);
}

TEST_F(RenMaterialApply, AlphaReference)
{
    RenMaterial cut(RenMaterial::Private{});
    cut.privateBody().setTextureAlphaOverride(RenIMatBody::ONE_BIT_ALPHA);
    cut.privateBody().apply(device(), false);
    EXPECT_EQ(alphaRef(), 160u);

    // Translucent without a pass of its own: 0.
    RenMaterial glass(RenColour(1, 1, 1, 0.5f));
    const_cast<RenIMatBody&>(glass.body()).apply(device(), false);
    EXPECT_EQ(alphaRef(), 0u);

    // Opaque: 0 whatever the factor; one-bit alpha under a changed factor: 0.
    cut.privateBody().apply(device(), false);
    // Putting 160 back first makes the 0 after the opaque material a real change.
    EXPECT_EQ(alphaRef(), 160u);
    renSetAlphaFactor(0.5f);
    RenMaterial opaque(RenColour(0.2f, 0.4f, 0.6f));
    const_cast<RenIMatBody&>(opaque.body()).apply(device(), false);
    EXPECT_EQ(alphaRef(), 0u);
    cut.privateBody().apply(device(), false);
    EXPECT_EQ(alphaRef(), 0u);

    // This value is separate from the 160 and 0 that the calls above put on the device.
    EXPECT_EQ(RenIMatBody::translucentAlphaRef(), 128u);
}
