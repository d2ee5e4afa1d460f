#pragma once
// Cameras: a transform (x forward, z up in camera space; the screen's right is +y in the
// right-handed system and -y in the default left-handed one, as the view matrix draws it), near and
// far distances, and a perspective or orthographic projection over a viewport rectangle.

#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "maths/radians.hpp"
#include "maths/transform3d.hpp"
#include "platform/gfx/types.hpp"

#include <ostream>

// A screen rectangle in pixels.
struct RenRect
{
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

// The edges of the visible rectangle on a window of half sizes w and h laid over the requested
// rectangle, each coordinate mapped linearly (y upwards: the requested bottom maps to -h).
struct RenWindowEdges
{
    float left, right, bottom, top;
};
RenWindowEdges renWindowEdges(const RenRect& requested, const RenRect& visible, float w, float h);

class RenCamera
{
public:
    virtual ~RenCamera() = default;
    virtual RenCamera* clone() const = 0;
    virtual double viewExtent() const = 0;
    // The camera-space point under a pixel of the viewport at the depth (0: the near distance).
    virtual MexPoint3d pointAt(const MexPoint2d& pixel, const RenRect& viewport, double depth) const = 0;
    virtual MexPoint2d project(const MexPoint3d& point, const RenRect& viewport) const = 0;
    // The projection over the requested rectangle, cut to the visible part of it.
    virtual void projectionMatrix(platform::gfx::Matrix* pOut, const RenRect& requested, const RenRect& visible) const = 0;
    virtual void setAspectFrom(const RenRect& rectangle);
    virtual void setAspect(double width, double height) = 0;

    const MexTransform3d& transform() const { return transform_; }
    void transform(const MexTransform3d& t) { transform_ = t; }
    MexPoint3d transformPoint(const MexPoint3d& point) const;
    void setNear(double d) { near_ = d; }
    double nearDistance() const { return near_; }
    void setFar(double d) { far_ = d; }
    double farDistance() const { return far_; }
    bool isPerspective() const { return perspective_; }

    friend std::ostream& operator<<(std::ostream& out, const RenCamera& camera);

protected:
    explicit RenCamera(bool perspective) : perspective_(perspective) {}
    RenCamera(const RenCamera&) = default;

private:
    MexTransform3d transform_;
    double near_ = 1.0;
    double far_ = 500.0;
    bool perspective_;
};

class RenPerspectiveCamera : public RenCamera
{
public:
    RenPerspectiveCamera();
    RenCamera* clone() const override { return new RenPerspectiveCamera(*this); }
    double viewExtent() const override;
    MexPoint3d pointAt(const MexPoint2d& pixel, const RenRect& viewport, double depth) const override;
    MexPoint2d project(const MexPoint3d& point, const RenRect& viewport) const override;
    void projectionMatrix(platform::gfx::Matrix* pOut, const RenRect& requested, const RenRect& visible) const override;
    void setAspect(double width, double height) override;

    void setVerticalFieldOfView(MexRadians angle);
    MexRadians verticalFieldOfView() const { return verticalFov_; }
    MexRadians horizontalFieldOfView() const { return horizontalFov_; }
    double viewTangent() const { return tangent_; }

private:
    MexRadians verticalFov_;
    MexRadians horizontalFov_;
    double tangent_ = 0.0;
};

class RenOrthographicCamera : public RenCamera
{
public:
    RenOrthographicCamera();
    RenCamera* clone() const override { return new RenOrthographicCamera(*this); }
    double viewExtent() const override { return viewHeight_; }
    MexPoint3d pointAt(const MexPoint2d& pixel, const RenRect& viewport, double depth) const override;
    MexPoint2d project(const MexPoint3d& point, const RenRect& viewport) const override;
    void projectionMatrix(platform::gfx::Matrix* pOut, const RenRect& requested, const RenRect& visible) const override;
    void setAspect(double width, double height) override;

    void setViewHeight(double h) { viewHeight_ = h; }
    double viewHeight() const { return viewHeight_; }
    double viewWidth() const { return viewWidth_; }

private:
    double viewHeight_ = 5.0;
    double viewWidth_ = 0.0;
};
