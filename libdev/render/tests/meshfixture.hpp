#pragma once

// A headless 64 by 48 device with a perspective camera at the origin looking along x, frames
// drawn through one full-window viewport, and the back buffer read back; and an in-memory cube
// whose six faces glow in six colours.

#include "render/camera.hpp"
#include "render/colour.hpp"
#include "render/device.hpp"
#include "render/material.hpp"
#include "render/viewportstate.hpp"

#include "containers/countedptr.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "maths/vec3.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class RenMesh;

class RenMeshFixture : public ::testing::Test
{
protected:
    static constexpr int WIDTH = 64;
    static constexpr int HEIGHT = 48;

    void SetUp() override;
    void TearDown() override;

    RenDevice& device() { return *pDevice_; }
    // One frame: clear, draw, end the viewport (the alpha-sorted list is drawn), read back, present.
    std::vector<std::uint32_t> frame(const std::function<void()>& draw);
    // The pixel of a world point in the last frame drawn.
    void pixelOf(const MexPoint3d& point, int& x, int& y);
    static std::uint32_t at(const std::vector<std::uint32_t>& pixels, int x, int y) { return pixels[y * WIDTH + x]; }

    RenViewportState state_;
    RenPerspectiveCamera camera_;

private:
    std::unique_ptr<RenDevice> pDevice_;
};

// The face normals of the cube in order, and the colour each face glows in.
struct RenCubeFace
{
    MexVec3 normal;
    RenColour colour;
};
const std::vector<RenCubeFace>& renCubeFaces();
// A glowing material: black diffuse, the colour emissive.
RenMaterial renGlowing(const RenColour& colour);
// A unit cube centred on the origin, each face in its colour, wound to be seen from outside.
CtlCountedPtr<RenMesh> renMakeCube();
// The colour of the face whose normal the transform turns towards -x (the camera).
RenColour renColourFacingCamera(const MexTransform3d& transform);
// Within 2 in each channel; a failure shows both.
::testing::AssertionResult renPixelNear(std::uint32_t pixel, const RenColour& colour);
