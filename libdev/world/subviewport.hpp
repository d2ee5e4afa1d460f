#pragma once
// W4dSubViewport: moves and resizes a scene's viewport step by step from its rectangle at
// construction to a target rectangle, for a view that zooms into part of the screen.

#include <cstdint>

class W4dScene;

// A timed change of a scene.
class W4dSceneEffect
{
public:
    W4dSceneEffect(W4dScene* pScene, double startTime, double duration)
        : pScene_(pScene), duration_(duration), startTime_(startTime)
    {
    }
    W4dSceneEffect(const W4dSceneEffect&) = delete;
    W4dSceneEffect& operator=(const W4dSceneEffect&) = delete;
    virtual ~W4dSceneEffect() = default;
    // To the state at elapsed seconds after the start.
    virtual void update(double elapsed) = 0;
    double duration() const { return duration_; }
    double startTime() const { return startTime_; }

protected:
    W4dScene* pScene_;
    double duration_;
    double startTime_;
};

class W4dSubViewport : public W4dSceneEffect
{
public:
    struct Rectangle
    {
        std::int32_t y = 0;
        std::int32_t x = 0;
        std::int32_t width = 0;
        std::int32_t height = 0;
    };
    struct Bounds
    {
        std::int32_t minX = 0;
        std::int32_t minY = 0;
        std::int32_t maxWidth = 0;
        std::int32_t maxHeight = 0;
    };

    // Captures the scene's current viewport rectangle.
    W4dSubViewport(W4dScene* pScene, double startTime, double duration, const Rectangle& target, const Bounds& bounds);
    // Interpolates (and extrapolates) between the captured and the target rectangle, held by the
    // bounds. A change without duration is at its target.
    void update(double elapsed) override;

private:
    Rectangle target_;
    Rectangle start_;
    Bounds bounds_;
};
