#pragma once
// A headless device of 64 by 48 pixels for the geometry tests, with read-back of the back
// buffer and counting of the graphics calls through the layer's trace.

#include "render/camera.hpp"
#include "render/device.hpp"
#include "render/viewportstate.hpp"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <streambuf>
#include <string>
#include <vector>

// Bytes behind a stream that cannot seek, so that their number is not known to the reader, as
// with a pipe.
class UnsizedSource : public std::streambuf
{
public:
    explicit UnsizedSource(const std::string& bytes) : bytes_(bytes)
    {
        setg(bytes_.data(), bytes_.data(), bytes_.data() + bytes_.size());
    }

private:
    std::string bytes_;
};

class RenGeometryTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    RenDevice& device() { return *pDevice_; }
    RenIDevice& idevice() { return pDevice_->impl(); }

    void startTrace();
    std::size_t traced(const char* prefix) const;
    std::vector<std::string> tracedEntries(const char* prefix) const;

    // The back buffer as 0xAARRGGBB, rows top to bottom.
    std::vector<std::uint32_t> readBack();
    std::uint32_t pixelAt(std::uint32_t x, std::uint32_t y) { return readBack()[y * 64 + x]; }

    // Starts a frame and a viewport without lighting, fog or culling. The camera is at the
    // origin looking along +x (up +z): the point (d, 0, 0) is at depth d in the middle.
    void startFrameAndViewport();
    void endViewportAndFrame();

    std::unique_ptr<RenDevice> pDevice_;
    RenPerspectiveCamera camera_;
    RenViewportState state_;
};

// Each channel within 2 of the expected one.
::testing::AssertionResult pixelNear(std::uint32_t pixel, int r, int g, int b);
