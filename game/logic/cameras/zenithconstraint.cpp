/*
 * Holds a strategy camera above a target point on the ground and turns velocities into a new
 * camera transform. Each motion step works in a fixed order: zoom, heading, pan, ground height,
 * pitch, transform; later stages use the results of earlier ones. Target, distance, heading and
 * base pitch are the shared state, while two damped followers smooth the ground height and the
 * extra pitch over high terrain. Jumps to a new place set the followers directly and then run the
 * same step with zero time. Once the followers are at rest and no velocity is given, the step is
 * skipped.
 */
#include "game/logic/cameras/zenithconstraint.hpp"

#include "game/logic/cameras/camerasettings.hpp"
#include "game/logic/cameras/motioncontrol.hpp"

#include "maths/eulerangles.hpp"
#include "maths/line3d.hpp"
#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "terrain/levelingame.hpp"
#include "world/camera.hpp"
#include "world/domain.hpp"
#include "world/soundmanager.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <ostream>

namespace
{
constexpr double PI = std::numbers::pi;

float degreesToRadians(double degrees)
{
    return float(degrees * PI / 180.0);
}

// The setting's number, or the default when its text is empty.
double settingOr(std::string_view name, double fallback)
{
    const string text = vlLogCameraSettingText(name);
    return text.empty() ? fallback : vlLogCameraSettingNumber(text);
}
} // namespace

void VLLogDampedValue::update(float targetValue, float targetVelocity, double dt)
{
    // With a time constant of 0.125 a dt of 0.1 gives ceil(3.2) = 4 sub-steps of 0.025. A dt of 0
    // gives no steps and leaves value and velocity as they are.
    const double steps = std::ceil(dt / (timeConstant_ / 4.0));
    if (!(steps >= 1.0))
        return;
    // Beyond any frame a game takes; keeps a huge step from looping for ever.
    const int n = int(std::min(steps, 1.0e6));
    const double h = dt / n;
    const float ln2 = 0.6931472f;
    const double w = ln2 / timeConstant_;
    for (int i = 0; i < n; ++i)
    {
        // The factors w * w and 2 * w make the motion critically damped, so it closes in without
        // swinging about the target. The value below moves with the old velocity, before the
        // velocity takes up this acceleration.
        const double a = w * w * (targetValue - value_) + 2.0 * w * (targetVelocity - velocity_);
        value_ = float(value_ + velocity_ * h);
        velocity_ = float(velocity_ + a * h);
    }
}

VLLogSoftRange::VLLogSoftRange(float min, float max, float fraction)
    : min_(min), max_(max), margin_((max - min) * fraction), softLow_(min + margin_), softHigh_(max - margin_)
{
}

// Gives the step that may really be taken. In a range of 0 to 100 with fraction 0.05 the margin is
// 5, so at 97.5 an outward step of 1 shrinks to 0.6, while an inward step keeps its full size.
float VLLogSoftRange::limitStep(float position, float step) const
{
    float factor = 1.0f;
    if (step > 0.0f && position > softHigh_)
        factor = 1.0f - 0.8f * (position - softHigh_) / margin_;
    else if (step <= 0.0f && position < softLow_)
        factor = 1.0f - 0.8f * (softLow_ - position) / margin_;
    factor = std::clamp(factor, 0.2f, 1.0f);
    float r = factor * step;
    // This also works for a zero step: a position of 105 in a range up to 100 gives -5, so a range
    // that has moved pulls the position along.
    if (position + r > max_)
        r = max_ - position;
    else if (position + r < min_)
        r = min_ - position;
    return r;
}

VLLogBoundedMotionConstraint::VLLogBoundedMotionConstraint()
    : maxTurnRate_(float(2.0 * PI / 3.0)), minTurnRate_(float(-2.0 * PI / 3.0))
{
}

VLLogVLZenithMotionConstraint::VLLogVLZenithMotionConstraint(W4dCamera* pCamera, W4dScene*, LevelInGame* pLevel,
                                                             float minHeight, float maxHeight, bool circularBounds)
    : pCamera_(pCamera), pGroundFollower_(std::make_unique<VLLogDampedValue>(0.125)),
      maxPitchRate_(float(PI / 6.0)), minPitchRate_(float(-PI / 6.0)), circularBounds_(circularBounds),
      pLevel_(pLevel)
{
    // Only the exact text "on" limits the heading, and only the exact text "no" turns automatic
    // elevation off; other texts leave the defaults in force.
    headingFree_ = vlLogCameraSettingText("Zenith heading latitude check").view() != "on";
    automaticElevation_ = vlLogCameraSettingText("auto Alter Elevation Angle On height").view() != "no";
    // The follower exists only with automatic elevation, so code that uses it must test the flag
    // or the pointer first.
    if (automaticElevation_)
        pElevationFollower_ = std::make_unique<VLLogDampedValue>(0.125);
    minHeight_ = minHeight;
    maxHeight_ = maxHeight;
    // Whatever the settings say, the lower limit is at least 15 degrees and the upper one at most
    // 90.
    minPitch_ = degreesToRadians(std::max(15.0, settingOr("Zenith minimum pitch", 30.0)));
    maxPitch_ = degreesToRadians(std::min(90.0, settingOr("Zenith maximum pitch", 90.0)));
    maxSpeed_ = float(settingOr("Zenith max speed", 25.0));
    minSpeed_ = -maxSpeed_;
    // Without automatic elevation the first zoom range divides by the sine of the stored pitch.
    if (!automaticElevation_)
        setPitch(minPitch_, minPitch_);
    // Height, pitch and speed limits must be set by now, because both calls compute with them.
    initialiseFromCamera();
    placeCamera();
}

VLLogVLZenithMotionConstraint::~VLLogVLZenithMotionConstraint() = default;

// Terrain below zero counts as height 0, so the target point does not sink under that level.
float VLLogVLZenithMotionConstraint::groundHeight(float x, float y) const
{
    const float h = pLevel_->terrainHeight(x, y);
    return h > 0.0f ? h : 0.0f;
}

// For jumps: the follower starts at the new ground height and at rest, so the view does not glide
// there from the old height. Panning in step writes the target directly instead, to keep the
// smoothing.
void VLLogVLZenithMotionConstraint::setTargetPoint(float x, float y)
{
    targetX_ = x;
    targetY_ = y;
    pGroundFollower_->setValue(groundHeight(x, y));
    pGroundFollower_->setVelocity(0.0f);
}

// Starts at the target point and backs off along the view axis. The pitch methods rely on the
// camera then standing distance * sin(pitch) above the point.
MexTransform3d VLLogVLZenithMotionConstraint::cameraTransform(const MexPoint3d& point, float heading, float pitch,
                                                              float distance) const
{
    MexTransform3d t(MexEulerAngles(heading, pitch, 0.0f), point);
    t.translate(MexVec3(-distance, 0.0f, 0.0f));
    return t;
}

// Stores only the base pitch; the final pitch, with the raise, just goes to the control. Change
// pitch_ nowhere else, or the cached sine that gives the zoom range in step goes stale.
void VLLogVLZenithMotionConstraint::setPitch(float base, float final)
{
    if (pControl_)
        pControl_->setElevation(final);
    if (base != pitch_)
    {
        pitch_ = base;
        sinePitch_ = std::sin(base);
    }
}

// Solves distance * sin(p) = height on the line at p, rewritten as sin(p) = k * p + c, by Newton's
// method. With heights 20 to 250 and pitches 30 to 90 degrees, a distance of 40 fits 30 degrees
// and 250 fits 90. The equation can have more than one root, so the starting pitch matters.
float VLLogVLZenithMotionConstraint::naturalPitch(float distance) const
{
    const double span = (double(maxPitch_) - double(minPitch_)) * distance;
    // Equal pitch limits or a zero distance would divide by zero below, so the stored pitch
    // stands.
    if (!(span != 0.0) || !(distance != 0.0f))
        return pitch_;
    const double k = (double(maxHeight_) - double(minHeight_)) / span;
    const double c = double(minHeight_) / distance - double(minPitch_) * k;
    // One sixtieth of a degree; three changes in a row must stay within it before the search ends
    // early.
    const double tolerance = PI / (180.0 * 60.0);
    double p = pitch_;
    int quiet = 0;
    for (int i = 0; i < 20 && quiet < 3; ++i)
    {
        const double slope = std::cos(p) - k;
        if (slope == 0.0)
            break;
        const double change = (std::sin(p) - k * p - c) / slope;
        p -= change;
        quiet = change * change <= tolerance * tolerance ? quiet + 1 : 0;
    }
    return float(p);
}

// Finds how much steeper the view must be for the camera to stand minHeight_ above the terrain
// below it. With ground 0, distance 100, minimum 20 and terrain 40, a pitch of 30 degrees leaves
// only 10, so the pitch becomes asin(0.6), about 36.9 degrees, and the raise 6.9. A steeper pitch
// moves the camera over other terrain, hence the rounds.
float VLLogVLZenithMotionConstraint::clearanceRaise(float pitch0) const
{
    if (!(distance_ > 0.0f))
        return 0.0f;
    const float ground = groundHeight(targetX_, targetY_);
    float p = pitch0;
    // Each round raises p strictly; the bound only guards against a terrain that never settles.
    for (int round = 0; round < 100 && p < float(maxPitch_); ++round)
    {
        const MexPoint3d camera = cameraTransform(MexPoint3d(targetX_, targetY_, ground), heading_, p, distance_).position();
        const float t = pLevel_->terrainHeight(camera.x(), camera.y());
        // The 0.01 absorbs rounding, so a pitch solved for exactly this clearance is not taken as
        // too low.
        if (!(camera.z() + 0.01f - t < minHeight_))
            break;
        // The height needed can exceed the distance; the clamp keeps asin defined, and the pitch
        // limit then decides.
        const float ratio = std::clamp((t + minHeight_ - ground) / distance_, -1.0f, 1.0f);
        const float q = std::min(float(std::asin(ratio)), float(maxPitch_));
        if (!(p < q))
            break;
        p = q;
    }
    return p - pitch0;
}

// Applies the raise at once instead of easing into it. Target, heading and distance must be set
// first, since clearanceRaise reads them, and automatic elevation must be on.
void VLLogVLZenithMotionConstraint::setPitchWithRaise(float pitch)
{
    const float raise = clearanceRaise(pitch);
    pElevationFollower_->setVelocity(0.0f);
    pElevationFollower_->setValue(raise);
    setPitch(pitch, pitch + raise);
}

void VLLogVLZenithMotionConstraint::initialiseFromCamera()
{
    const MexTransform3d& t = pCamera_->globalTransform();
    const MexPoint3d p = t.position();
    MexVec3 x;
    t.xBasis(x);
    const MexPoint3d end(p.x() + 1000.0f * x.x(), p.y() + 1000.0f * x.y(), p.z() + 1000.0f * x.z());
    const MexLine3d segment(p, end, 1000.0f);
    float d = 0.0f;
    W4dEntity* pHit = nullptr;
    W4dDomain* pDomain = pLevel_->domainAt(p);
    // Without a hit the view line is cut with the plane z = 0. From height 100, looking 30 degrees
    // down, the end lies at -400, so d = 1000 * 100 / 500 = 200. A level view has no such point
    // and gets 0.
    if (!pDomain || !pDomain->findIntersection(segment, 1000.0f, W4dEntity::nextUniqueId(), W4dEntity::HIGH, &pHit,
                                                &d, 10))
        d = p.z() != end.z() ? 1000.0f * p.z() / (p.z() - end.z()) : 0.0f;
    setTargetPoint(p.x() + d * x.x(), p.y() + d * x.y());
    distance_ = d;
    MexEulerAngles angles;
    t.rotation(angles);
    heading_ = angles.azimuth();
    const float latitude = degreesToRadians(settingOr("Zenith heading latitude", 45.0));
    headingLower_ = heading_ - latitude;
    headingUpper_ = heading_ + latitude;
    if (automaticElevation_)
    {
        const float natural = naturalPitch(d);
        setPitchWithRaise(natural);
    }
    settled_ = false;
}

void VLLogVLZenithMotionConstraint::apply(MexTransform3d* pTransform, VLLogCameraMotionState* pState, double dt)
{
    VLLogCameraMotionState& s = *pState;
    // The limits are written into the caller's state, which therefore holds the clamped velocities
    // afterwards.
    s.forward = std::clamp(s.forward, double(minSpeed_), double(maxSpeed_));
    s.side = std::clamp(s.side, double(minSpeed_), double(maxSpeed_));
    s.vertical = std::clamp(s.vertical, double(minSpeed_), double(maxSpeed_));
    s.turn = std::clamp(s.turn, double(minTurnRate_), double(maxTurnRate_));
    s.pitch = std::clamp(s.pitch, double(float(minPitchRate_)), double(float(maxPitchRate_)));
    // Standing still needs no terrain queries, but the caller's transform must still be filled.
    if (settled_ && s.forward == 0.0 && s.side == 0.0 && s.vertical == 0.0 && s.turn == 0.0 && s.pitch == 0.0)
    {
        *pTransform = pCamera_->globalTransform();
        return;
    }
    step(pTransform, s, dt);
}

void VLLogVLZenithMotionConstraint::step(MexTransform3d* pTransform, const VLLogCameraMotionState& s, double dt)
{
    // Zoom.
    const float lo = minHeight_ / sinePitch_;
    // The range depends on the pitch: heights 20 to 250 at 30 degrees allow distances 40 to 500.
    const float hi = maxHeight_ / sinePitch_;
    distance_ += VLLogSoftRange(lo, hi, 0.05f).limitStep(distance_, float(s.vertical * dt));
    distance_ = std::clamp(distance_, lo, hi);
    // Zoom position from 0 (nearest) to 1 (farthest); it scales the pan speed and the near clip
    // distance below.
    const float z = hi != lo ? (distance_ - lo) / (hi - lo) : 0.0f;

    // Heading.
    const float turn = float(s.turn * dt);
    if (headingFree_)
        heading_ += turn;
    else
    {
        heading_ += VLLogSoftRange(headingLower_, headingUpper_, 0.05f).limitStep(heading_, turn);
        heading_ = std::clamp(heading_, headingLower_, headingUpper_);
    }

    // Pan, slower when zoomed in. The side step runs along the motion state's side axis turned to
    // the heading: the axis the picture shows on the right of the screen, where the Right arrow
    // and the right screen edge point. (In the right-handed convention that axis is +y and this is
    // (-sin h, cos h); in the left-handed one it is -y.)
    const double k = std::clamp(double(z), 0.35, 1.0);
    const double c = std::cos(heading_), sn = std::sin(heading_);
    const double sideX = c * s.sideAxis.x() - sn * s.sideAxis.y();
    const double sideY = sn * s.sideAxis.x() + c * s.sideAxis.y();
    // At speed 25 and dt 0.1 the point moves 2.5 when zoomed fully out, but 0.875 for z up to
    // 0.35.
    const double dx = (c * s.forward + sideX * s.side) * k * dt;
    const double dy = (sn * s.forward + sideY * s.side) * k * dt;
    const float xMin = 0.01f;
    const float yMin = 0.01f;
    const float xMax = float(pLevel_->xLength()) - 0.01f;
    const float yMax = float(pLevel_->yLength()) - 0.01f;
    if (!circularBounds_)
    {
        targetX_ += VLLogSoftRange(xMin, xMax, 0.03f).limitStep(targetX_, float(dx));
        targetY_ += VLLogSoftRange(yMin, yMax, 0.03f).limitStep(targetY_, float(dy));
    }
    else
    {
        const float cx = 0.5f * (xMin + xMax);
        const float cy = 0.5f * (yMin + yMax);
        const float radius = 0.5f * std::max(xMax - xMin, yMax - yMin);
        const float ox = targetX_ - cx;
        const float oy = targetY_ - cy;
        const float r0 = std::sqrt(ox * ox + oy * oy);
        const float wx = ox + float(dx);
        const float wy = oy + float(dy);
        const float w = std::sqrt(wx * wx + wy * wy);
        // At the centre without a step there is no direction to scale: the point stays.
        if (w > 0.0f)
        {
            // Only the change in distance from the centre is limited, so sliding along the edge is
            // not slowed. With radius 100 the margin is 6, and an outward step of 1 at 97 ends at
            // 97.6.
            const float r1 = r0 + VLLogSoftRange(-radius, radius, 0.03f).limitStep(r0, w - r0);
            targetX_ = cx + r1 * wx / w;
            targetY_ = cy + r1 * wy / w;
        }
    }

    // Ground under the point.
    const float g = groundHeight(targetX_, targetY_);
    // With dt 0 neither follower moves, so whoever calls place must have set their values already.
    pGroundFollower_->update(g, 0.0f, dt);

    // Pitch.
    if (automaticElevation_)
    {
        const float base = naturalPitch(distance_);
        const float raise = clearanceRaise(base);
        pElevationFollower_->update(raise, 0.0f, dt);
        // The raise is smoothed, the base pitch is not: it follows the zoom directly.
        setPitch(base, base + pElevationFollower_->value());
    }
    else
    {
        const float pitch = std::clamp(float(pitch_ + s.pitch * dt), float(minPitch_), float(maxPitch_));
        setPitch(pitch, pitch);
    }

    const float finalPitch = automaticElevation_ ? pitch_ + pElevationFollower_->value() : pitch_;
    *pTransform = cameraTransform(MexPoint3d(targetX_, targetY_, pGroundFollower_->value()), heading_, finalPitch,
                                  distance_);
    // The near clip distance grows from 1 to 15 as the camera zooms out.
    pCamera_->hitherClipDistance(1.0 + 14.0 * z);
    if (W4dSoundManager::exists())
        W4dSoundManager::instance().earTarget(MexPoint3d(targetX_, targetY_, g), distance_);
    settled_ = std::fabs(pGroundFollower_->velocity()) <= 0.0001f &&
               (!pElevationFollower_ || std::fabs(pElevationFollower_->velocity()) <= 0.0001f);
}

// Even without time or velocities the step clamps distance, heading and target to their limits, so
// the transform may differ from what was asked for.
void VLLogVLZenithMotionConstraint::place(MexTransform3d* pTransform)
{
    const VLLogCameraMotionState still(MexPoint2d(1, 0));
    step(pTransform, still, 0.0);
    pCamera_->globalTransform(*pTransform);
}

void VLLogVLZenithMotionConstraint::placeCamera()
{
    MexTransform3d t;
    place(&t);
}

// Only x, y and azimuth of the given transform count; its height and tilt are replaced, and the
// zoom distance stays. A limited heading is still clamped to the limits taken in
// initialiseFromCamera.
bool VLLogVLZenithMotionConstraint::constrainTransform(MexTransform3d* pTransform)
{
    const MexPoint3d p = pTransform->position();
    setTargetPoint(p.x(), p.y());
    MexEulerAngles angles;
    pTransform->rotation(angles);
    heading_ = angles.azimuth();
    if (automaticElevation_)
        setPitchWithRaise(pitch_);
    place(pTransform);
    // The step inside place may have marked the view settled; clearing the mark makes the next
    // apply run a full step.
    settled_ = false;
    return true;
}

bool VLLogVLZenithMotionConstraint::constrainPosition(MexPoint3d* pPosition)
{
    setTargetPoint(pPosition->x(), pPosition->y());
    // This has to come before place, whose zero-time step cannot bring the raise up to date for
    // the new point.
    if (automaticElevation_)
        setPitchWithRaise(pitch_);
    MexTransform3d t;
    place(&t);
    *pPosition = t.position();
    settled_ = false;
    return true;
}

std::ostream& operator<<(std::ostream& out, const VLLogVLZenithMotionConstraint& constraint)
{
    out << "VLLogVLZenithMotionConstraint " << static_cast<const void*>(&constraint) << " start" << std::endl;
    out << "VLLogVLZenithMotionConstraint " << static_cast<const void*>(&constraint) << " end" << std::endl;
    return out;
}
