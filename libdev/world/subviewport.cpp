/*
 * Blends a scene's viewport rectangle linearly between the one captured at construction and the
 * target, then clamps it and sets it on the scene's viewport state at each update().
 */
#include "world/subviewport.hpp"

#include "render/viewportstate.hpp"
#include "world/scene.hpp"

#include <algorithm>

W4dSubViewport::W4dSubViewport(W4dScene* pScene, double startTime, double duration, const Rectangle& target,
                               const Bounds& bounds)
    : W4dSceneEffect(pScene, startTime, duration), target_(target), bounds_(bounds)
{
    const RenViewportState& state = pScene->viewportState();
    // Rectangle lists y before x, hence the order here.
    start_ = Rectangle{state.viewportY(), state.viewportX(), state.viewportWidth(), state.viewportHeight()};
}

void W4dSubViewport::update(double elapsed)
{
    // A change without duration has nothing to pass through: it is at its target.
    const double f = duration_ > 0.0 ? elapsed / duration_ : 1.0;
    auto mix = [f](std::int32_t a, std::int32_t b) { return std::int32_t((1.0 - f) * a + f * b); };
    const std::int32_t y = std::max(mix(start_.y, target_.y), bounds_.minY);
    const std::int32_t x = std::max(mix(start_.x, target_.x), bounds_.minX);
    // The floor of 1 matters past the end: from 640 to 320 at f = 2.5 the blend gives -160, which
    // is raised to 1.
    const std::int32_t width = std::min(std::max(mix(start_.width, target_.width), 1), bounds_.maxWidth);
    const std::int32_t height = std::min(std::max(mix(start_.height, target_.height), 1), bounds_.maxHeight);
    pScene_->viewportState().setViewport(x, y, width, height);
}
