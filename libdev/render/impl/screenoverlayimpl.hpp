#pragma once

// The tiles of a screen overlay and the material they are drawn with.

#include "render/material.hpp"
#include "render/mutabletexture.hpp"
#include "render/vertex.hpp"

#include "containers/pvector.hpp"

#include <array>
#include <cstdint>
#include <iosfwd>
#include <memory>

class RenSurfaceBuffer;

class RenScreenOverlayTile
{
public:
    // A w by h piece at (x, y) of a buffer of bufferWidth by bufferHeight pixels, drawn over
    // the screen rectangle that the scale factors give for the part of the piece the buffer
    // covers.
    RenScreenOverlayTile(bool is16Bit, std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h,
                         std::uint32_t bufferWidth, std::uint32_t bufferHeight, float scaleX, float scaleY);
    RenScreenOverlayTile(const RenScreenOverlayTile&) = delete;
    RenScreenOverlayTile& operator=(const RenScreenOverlayTile&) = delete;

    std::uint32_t x() const { return x_; }
    std::uint32_t y() const { return y_; }
    RenMutableTexture& texture() { return *pTexture_; }
    const RenMutableTexture& texture() const { return *pTexture_; }
    const std::array<RenITLVertex, 4>& vertices() const { return vertices_; }

    friend std::ostream& operator<<(std::ostream& out, const RenScreenOverlayTile& tile);

private:
    std::unique_ptr<RenMutableTexture> pTexture_;
    std::array<RenITLVertex, 4> vertices_;
    std::uint32_t x_;
    std::uint32_t y_;
};

class RenScreenOverlayImpl
{
public:
    explicit RenScreenOverlayImpl(const RenSurfaceBuffer& buffer);
    ~RenScreenOverlayImpl();
    RenScreenOverlayImpl(const RenScreenOverlayImpl&) = delete;
    RenScreenOverlayImpl& operator=(const RenScreenOverlayImpl&) = delete;

    void render();

    const ctl_pvector<RenScreenOverlayTile>& tiles() const { return tiles_; }

    // A length cut into power-of-two pieces of at most 256: 640 gives 256, 256, 128; 480 gives
    // 256, 256; 100 gives 128.
    static ctl_vector<std::uint32_t> pieces(std::uint32_t length);

private:
    const RenSurfaceBuffer& buffer_;
    std::uint32_t width_;
    std::uint32_t height_;
    ctl_pvector<RenScreenOverlayTile> tiles_;
    RenMaterial material_;
};
