/*
 * Converts between viewport pixels and camera-space points, and builds the matching off-centre
 * projection matrices, for a perspective and an orthographic camera. The perspective one works
 * from tangent_, the tangent of half the vertical angle; the orthographic one from viewHeight_,
 * half the visible height. Picking, projecting and the matrices take their aspect from the
 * rectangle passed in, so setAspect only refreshes the stored horizontal angle or width. Pixel y
 * grows downwards and camera z upwards, hence the flipped signs.
 */
#include "render/camera.hpp"

#include "maths/coordsystem.hpp"
#include "maths/degrees.hpp"
#include "platform/gfx/matrices.hpp"

#include <cmath>

namespace
{
// A coordinate mapped linearly from [from0, from1] onto [to0, to1].
float mapped(float v, float from0, float from1, float to0, float to1)
{
    // The from range may run downwards, which is how y gets flipped, but it must not be empty: its
    // length is the divisor.
    return to0 + (v - from0) / (from1 - from0) * (to1 - to0);
}

// The camera-space y of the screen's right side as the view matrix draws it: +y in the right-handed
// system, -y in the left-handed one (renViewMatrixOf).
double screenRight()
{
    return MexCoordSystem::instance().isRightHanded() ? 1.0 : -1.0;
}
} // namespace

RenWindowEdges renWindowEdges(const RenRect& r, const RenRect& c, float w, float h)
{
    // Requested (0, 0, 640, 480), visible (160, 0, 320, 480), w 4 and h 3 give left -2, right 2,
    // bottom -3, top 3.
    const float rBottom = r.y + r.height;
    return {mapped(c.x, r.x, r.x + r.width, -w, w), mapped(c.x + c.width, r.x, r.x + r.width, -w, w),
            mapped(c.y + c.height, rBottom, r.y, -h, h), mapped(c.y, rBottom, r.y, -h, h)};
}

void RenCamera::setAspectFrom(const RenRect& rectangle)
{
    setAspect(rectangle.width, rectangle.height);
}

MexPoint3d RenCamera::transformPoint(const MexPoint3d& point) const
{
    // The transform works in place, so it is given a copy.
    MexPoint3d p = point;
    transform_.transform(p);
    return p;
}

std::ostream& operator<<(std::ostream& out, const RenCamera& camera)
{
    return out << (camera.isPerspective() ? "Perspective camera" : "Orthographic camera") << " near "
               << camera.nearDistance() << " far " << camera.farDistance() << " extent " << camera.viewExtent() << " at "
               << camera.transform().position();
}

RenPerspectiveCamera::RenPerspectiveCamera() : RenCamera(true)
{
    setVerticalFieldOfView(MexDegrees(80.0f));
    setAspect(640, 480);
}

void RenPerspectiveCamera::setVerticalFieldOfView(MexRadians angle)
{
    // horizontalFov_ is not recomputed here, so setAspect has to follow a change of angle.
    verticalFov_ = angle;
    tangent_ = std::tan(double(angle.asScalar()) * 0.5);
}

double RenPerspectiveCamera::viewExtent() const
{
    return nearDistance() * tangent_;
}

void RenPerspectiveCamera::setAspect(double width, double height)
{
    // The half width at distance 1 is aspect times tangent: 80 degrees at 640 by 480 gives 4/3 *
    // 0.839 = 1.119, an angle of about 96.4 degrees.
    horizontalFov_ = MexRadians(float(2.0 * std::atan2(width / height * tangent_, 1.0)));
}

MexPoint3d RenPerspectiveCamera::pointAt(const MexPoint2d& pixel, const RenRect& v, double depth) const
{
    const double d = depth == 0.0 ? nearDistance() : depth;
    const double a = v.width / v.height;
    const double u = (pixel.x() - v.x) / v.width;
    const double w = (pixel.y() - v.y) / v.height;
    // The full height of the view at distance d; the centre pixel gives y and z of 0 at any depth.
    const double h = 2.0 * d * tangent_;
    return MexPoint3d(float(d), float(screenRight() * h * a * (u - 0.5)), float(-h * (w - 0.5)));
}

MexPoint2d RenPerspectiveCamera::project(const MexPoint3d& point, const RenRect& v) const
{
    double x = point.x();
    // Keeps the division by x finite. The sign is kept and 0 counts as in front; a point behind
    // the camera is not rejected, its image is mirrored through the centre.
    if (std::fabs(x) < 0.001)
        x = x < 0.0 ? -0.001 : 0.001;
    const double a = v.width / v.height;
    const double n = nearDistance();
    const double g = n / x;
    return MexPoint2d(float(v.x + v.width * (screenRight() * point.y() * g / (2.0 * n * tangent_ * a) + 0.5)),
                      float(v.y + v.height * (0.5 - point.z() * g / (2.0 * n * tangent_))));
}

void RenPerspectiveCamera::projectionMatrix(platform::gfx::Matrix* pOut, const RenRect& r, const RenRect& c) const
{
    // Half the height of the near plane; the width follows the requested rectangle, so cutting to
    // the visible one does not change the scale.
    const float h = float(nearDistance() * tangent_);
    const float w = h * r.width / r.height;
    const RenWindowEdges win = renWindowEdges(r, c, w, h);
    platform::gfx::perspectiveOffCenterLH(pOut, win.left, win.right, win.bottom, win.top, float(nearDistance()),
                                          float(farDistance()));
}

RenOrthographicCamera::RenOrthographicCamera() : RenCamera(false)
{
    setAspect(640, 480);
}

void RenOrthographicCamera::setAspect(double width, double height)
{
    // Both are half sizes: 640 by 480 with viewHeight_ 5 gives 6.67. setViewHeight does not update
    // this width.
    viewWidth_ = width / height * viewHeight_;
}

MexPoint3d RenOrthographicCamera::pointAt(const MexPoint2d& pixel, const RenRect& v, double depth) const
{
    const double a = v.width / v.height;
    const double u = (pixel.x() - v.x) / v.width;
    const double w = (pixel.y() - v.y) / v.height;
    const double e = 2.0 * viewHeight_;
    // The rays are parallel, so the depth sets x alone and does not scale y and z.
    return MexPoint3d(float(depth), float(screenRight() * (u - 0.5) * e * a), float(e * (0.5 - w)));
}

MexPoint2d RenOrthographicCamera::project(const MexPoint3d& point, const RenRect& v) const
{
    const double a = v.width / v.height;
    const double e = 2.0 * viewHeight_;
    return MexPoint2d(float(v.x + v.width * (screenRight() * point.y() / (e * a) + 0.5)),
                      float(v.y + v.height * (0.5 - point.z() / e)));
}

void RenOrthographicCamera::projectionMatrix(platform::gfx::Matrix* pOut, const RenRect& r, const RenRect& c) const
{
    const float h = float(viewHeight_);
    const float w = h * r.width / r.height;
    const RenWindowEdges win = renWindowEdges(r, c, w, h);
    platform::gfx::orthoOffCenterLH(pOut, win.left, win.right, win.bottom, win.top, float(nearDistance()),
                                    float(farDistance()));
}
