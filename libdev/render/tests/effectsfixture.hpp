#pragma once
// A headless device with the demo textures on the search path, and a read-back of its frame.

#include "render/capabilities.hpp"
#include "render/device.hpp"
#include "render/impl/devicei.hpp"
#include "render/texbody.hpp"
#include "render/texmanager.hpp"
#include "render/texturestatemanager.hpp"

#include "platform/gfx/device.hpp"
#include "platform/gfx/faults.hpp"
#include "platform/gfx/trace.hpp"
#include "system/metafile.hpp"
#include "system/pathname.hpp"
#include "testsupport/testfolder.hpp"

#include "demotextures.hpp"
#include "geometryfixture.hpp"
#include "readback.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class RenEffectsTest : public ::testing::Test
{
protected:
    using Device = platform::gfx::Device;

    void SetUp() override
    {
        platform::gfx::Faults::instance().reset();
        SysMetaFile::setUseMetaFile(false);
        makeDevice();
        rentest::searchDemoTextures();
        // Texels as the files hold them.
        RenTexManager::instance().setUse16BitFormats(false);
    }
    void TearDown() override
    {
        platform::gfx::Trace::instance().enable(false);
        pDevice_.reset();
        platform::gfx::Faults::instance().reset();
    }

    // A device whose hardware has that many texture stages (0: the layer's own count).
    void makeDevice(std::uint32_t stages = 0)
    {
        pDevice_.reset();
        if (stages > 0)
            overrideStages(stages);
        pDevice_ = std::make_unique<RenDevice>(nullptr, true, 64, 48);
    }
    // The hardware of the devices made from now on has that many texture stages.
    static void overrideStages(std::uint32_t stages)
    {
        platform::gfx::Faults::instance().setCapsOverride([stages](platform::gfx::Caps& caps) {
            caps.maxTextureBlendStages = stages;
            caps.maxSimultaneousTextures = stages;
        });
    }

    static std::string demoTextures() { return rentest::demoTextures(); }
    static std::string demoModels() { return (testsupport::demoDir() / "models").string(); }

    static RenIDevice* idevice() { return RenIDevice::pRenIDev(); }
    static Device* d3d() { return RenIDevice::pRenIDev()->d3dDevice(); }
    // What the device holds now (not the cache).
    static std::uint32_t stageState(std::uint32_t stage, platform::gfx::StageState state)
    {
        std::uint32_t value = 0xDEAD;
        d3d()->getTextureStageState(stage, state, &value);
        return value;
    }
    static void startTrace()
    {
        platform::gfx::Trace::instance().clear();
        platform::gfx::Trace::instance().enable(true);
    }
    static std::size_t traced(const char* prefix) { return platform::gfx::Trace::instance().count(prefix); }

    // The back buffer, rows top to bottom.
    static std::vector<std::uint32_t> readBack(std::uint32_t* pWidth = nullptr)
    {
        rentest::Frame frame = rentest::readBack();
        if (pWidth)
            *pWidth = frame.width;
        return std::move(frame.pixels);
    }

    std::unique_ptr<RenDevice> pDevice_;
};
