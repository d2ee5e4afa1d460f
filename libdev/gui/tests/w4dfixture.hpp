#pragma once
// The 3D GUI tests' fixture: the input fixture with a headless 640 x 480 device owned by a scene
// manager that the world manager renders through, views of one root each (a domain holding a camera at
// the origin looking along x, up z), glowing quads facing the camera, frames read back, and the demo's
// DejaVu font with its atlas.

#include "inputfixture.hpp"
#include "quad.hpp"

#include "../../render/tests/readback.hpp"

#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "render/colour.hpp"

#include <memory>

class GuiFont;
class RenDevice;
class W4dCamera;
class W4dCustom;
class W4dDomain;
class W4dEntity;
class W4dRoot;
class W4dScene;
class W4dSceneManager;

namespace guitest
{
// A scene over a root of its own whose domain holds the camera.
struct W4dView
{
    W4dView(W4dSceneManager* pManager, bool perspective, double orthographicViewHeight = 240.0);
    ~W4dView();

    // The pixel of the viewport under a world point.
    MexPoint2d pixelOf(const MexPoint3d& point) const;

    W4dRoot* pRoot;
    W4dDomain* pDomain;
    W4dCamera* pCamera;
    std::unique_ptr<W4dScene> pScene;
};

// The 640 x 480 headless device and its scene manager, installed in the world manager while it lives.
struct W4dScreen
{
    static constexpr int WIDTH = 640;
    static constexpr int HEIGHT = 480;

    W4dScreen();
    // Clears the fonts first: their textures go while the device and the texture manager exist.
    ~W4dScreen();
    W4dScreen(const W4dScreen&) = delete;
    W4dScreen& operator=(const W4dScreen&) = delete;

    RenDevice& device() const;
    // One frame through the world manager, read back before it is shown.
    rentest::Frame renderFrame();

    W4dSceneManager* pSceneManager;
};

class W4dTest : public InputTest
{
protected:
    static constexpr int WIDTH = W4dScreen::WIDTH;
    static constexpr int HEIGHT = W4dScreen::HEIGHT;

    void SetUp() override;
    void TearDown() override;

    rentest::Frame renderFrame() { return pScreen_->renderFrame(); }
    // The demo's 16-pixel DejaVu font, its atlas found on the texture search path.
    GuiFont& dejaVu();

    W4dSceneManager* pSceneManager = nullptr;

private:
    std::unique_ptr<W4dScreen> pScreen_;
};
} // namespace guitest
