#pragma once
// A viewport's render settings, built by the scene graph and applied by the device when the
// viewport starts: rectangle, view window, z, culling, lighting, ambient, fog, alpha sorting.

#include "render/colour.hpp"

#include "maths/point2d.hpp"

#include <ostream>

class RenIDevice;

class RenViewportState
{
public:
    RenViewportState() = default;

    void setViewport(int x, int y, int width, int height);
    int viewportX() const { return x_; }
    int viewportY() const { return y_; }
    int viewportWidth() const { return width_; }
    int viewportHeight() const { return height_; }
    bool isViewportSet() const { return viewportSet_; }

    void setViewWindow(float x, float y, float width, float height);
    float viewWindowX() const { return windowX_; }
    float viewWindowY() const { return windowY_; }
    float viewWindowWidth() const { return windowWidth_; }
    float viewWindowHeight() const { return windowHeight_; }
    bool isViewWindowSet() const { return viewWindowSet_; }

    // Width over height of the viewport when set, else 1.
    float aspectRatio() const;
    MexPoint2d pixelToViewport(float px, float py) const;
    float fogEnd() const { return fogEnd_; }
    bool fogRequired() const { return fog_; }

    void apply(RenIDevice& devImpl);

    bool zWriting_ = true;
    bool zTesting_ = true;
    bool alphaSorting_ = true;
    bool backFaceCulling_ = true;
    bool fog_ = true;
    bool lighting_ = true;
    RenColour ambient_ = RenColour(0.3f, 0.3f, 0.3f, 1.0f);
    RenColour fogColour_ = RenColour(1.0f, 1.0f, 1.0f, 1.0f);
    float fogStart_ = 0.0f;
    float fogEnd_ = 300.0f;
    float fogDensity_ = 0.01f;

    friend std::ostream& operator<<(std::ostream& out, const RenViewportState& state);

private:
    int x_ = 0;
    int y_ = 0;
    int width_ = 0;
    int height_ = 0;
    bool viewportSet_ = false;
    float windowX_ = -1.0f;
    float windowY_ = -1.0f;
    float windowWidth_ = -1.0f;
    float windowHeight_ = -1.0f;
    bool viewWindowSet_ = false;
};
