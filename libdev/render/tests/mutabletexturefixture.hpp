#pragma once
// A headless 64 by 48 device for the mutable texture and surface buffer tests, with the texture
// manager's 16-bit choice put back after each test, and level 0 of a mutable texture read back.

#include "render/device.hpp"
#include "render/mutabletexture.hpp"
#include "render/texbody.hpp"
#include "render/texmanager.hpp"

#include "platform/gfx/faults.hpp"
#include "platform/gfx/texture.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

class RenMutableTextureFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        platform::gfx::Faults::instance().reset();
        pDevice_ = std::make_unique<RenDevice>(nullptr, true, 64, 48);
        saved16Bit_ = RenTexManager::instance().use16BitFormats();
    }
    void TearDown() override
    {
        RenTexManager::instance().setUse16BitFormats(saved16Bit_);
        platform::gfx::Faults::instance().reset();
        pDevice_.reset();
    }

    // Level 0 of the texture as it lies in memory, rows top to bottom, 16 or 32 bits a texel.
    static std::vector<std::uint32_t> texels(const RenMutableTexture& texture)
    {
        namespace gfx = platform::gfx;
        gfx::Texture* pTexture = texture.texture().body().texture();
        gfx::LockedRect locked;
        EXPECT_EQ(pTexture->lockRect(0, &locked, nullptr, gfx::lock::readOnly), gfx::ok);
        std::vector<std::uint32_t> result;
        const std::size_t size = texture.is32Bit() ? 4 : 2;
        for (std::uint32_t y = 0; y < texture.height(); ++y)
        {
            const auto* pRow = static_cast<const std::uint8_t*>(locked.bits) + std::size_t(y) * locked.pitch;
            for (std::uint32_t x = 0; x < texture.width(); ++x)
            {
                std::uint32_t v = 0;
                std::memcpy(&v, pRow + x * size, size);
                result.push_back(v);
            }
        }
        pTexture->unlockRect(0);
        return result;
    }

    std::unique_ptr<RenDevice> pDevice_;
    bool saved16Bit_ = false;
};
