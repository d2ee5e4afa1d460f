/*
 * Precomputes normalised flight shapes for missiles and stretches them into pairs of timed motion
 * plans. Each shape holds two strands winding round a common path, plus an arch profile. Shapes
 * are filed by distance through addPlan(); planning picks one by the horizontal distance, scales
 * it, bends it over the height difference and places it with the caller's frame. Without a usable
 * shape or speed no plans are made.
 */
#include "game/data/missileplanner.hpp"

#include "base/debugprint.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "motion/linearmotionplan.hpp"

#include <cmath>
#include <numbers>
#include <ostream>

VLPhysMissilePlan::VLPhysMissilePlan(float height, std::int32_t sampleCount, float sineWaves, float amplitude)
    : height_(std::fabs(height)), amplitude_(amplitude), sineWaves_(sineWaves),
      nSamples_(static_cast<std::uint32_t>(sampleCount % 2 == 0 ? sampleCount + 1 : sampleCount))
{
    constexpr double pi = std::numbers::pi;
    const std::uint32_t n = nSamples_;
    const std::uint32_t h = (n - 1) / 2;
    strandA_.resize(n);
    strandB_.resize(n);
    profile_.assign(n, 0.0f);
    for (std::uint32_t j = 0; j <= h; ++j)
    {
        // A single sample gives h = 0, and the test avoids dividing by it.
        const double f = h == 0 ? 0.0 : static_cast<double>(j) / h;
        // Rises from 0 to 1 at the middle and is mirrored into the second half. Five samples give
        // about 0, 0.29, 1, 0.29, 0.
        profile_[j] = static_cast<float>(1.0 - std::cos(f * pi / 2.0));
        if (j < h)
            profile_[n - 1 - j] = profile_[j];
    }
    for (std::uint32_t p = 0; p < n; ++p)
    {
        double theta = pi / 2.0 + 2.0 * pi * (turns_ * p / n);
        if (theta > 2.0 * pi)
            theta -= 2.0 * pi;
        // Turns the mirrored values into progress from 0 to 1: the five samples above become about
        // 0, 0.15, 0.5, 0.85, 1. As samples are equally spaced in time, the missile starts and
        // ends slowly and is fastest in the middle.
        const float x = p <= h ? profile_[p] / 2.0f : 1.0f - profile_[p] / 2.0f;
        // The radius is zero at the start, middle and end, so the strands meet there. The factor 1
        // - x makes the second bulge smaller: 0.75 of the amplitude at x = 0.25, but 0.25 at x =
        // 0.75, on the opposite side.
        const double r = amplitude_ * (1.0 - x) * std::sin(2.0 * pi * x);
        strandA_[p] = {x, static_cast<float>(r * std::sin(theta)), static_cast<float>(r * std::cos(theta))};
        strandB_[p] = {x, static_cast<float>(r * std::sin(theta - pi)), static_cast<float>(r * std::cos(theta - pi))};
        // The array is reused: from here on the entry is the arch height, 0 at the ends and 1 in
        // the middle. It may be overwritten only after x has been taken from it.
        profile_[p] = static_cast<float>(std::sin(pi * x));
    }
}

std::ostream& operator<<(std::ostream& out, const VLPhysMissilePlan& plan)
{
    baseWriteDebugStart(out, "VLPhysMissilePlan", &plan);
    baseWriteDebugEnd(out, "VLPhysMissilePlan", &plan);
    return out;
}

bool VLPhysMissilePlannerImpl::addPlan(float distance, std::unique_ptr<VLPhysMissilePlan> pPlan)
{
    // For a distance already filed the existing plan stays, the new one is dropped, and the result
    // is still true.
    const auto [it, inserted] = plans_.emplace(distance, std::move(pPlan));
    if (inserted && longestDistance_ < distance)
    {
        longestDistance_ = distance;
        pLongest_ = it->second.get();
    }
    return true;
}

const VLPhysMissilePlan* VLPhysMissilePlannerImpl::planFor(float distance) const
{
    // Finds the first plan filed for a strictly greater distance. With plans at 10 and 20, a
    // distance of 9 gets the first, 10 gets the second, and 25 falls back on the longest.
    const auto it = plans_.upper_bound(distance);
    return it != plans_.end() ? it->second.get() : pLongest_;
}

std::ostream& operator<<(std::ostream& out, const VLPhysMissilePlannerImpl& impl)
{
    baseWriteDebugStart(out, "VLPhysMissilePlannerImpl", &impl);
    baseWriteDebugEnd(out, "VLPhysMissilePlannerImpl", &impl);
    return out;
}

VLPhysMissilePlanner& VLPhysMissilePlanner::instance()
{
    static VLPhysMissilePlanner planner;
    return planner;
}

VLPhysMissilePlanner::VLPhysMissilePlanner() : pImpl_(new VLPhysMissilePlannerImpl) {}

VLPhysMissilePlanner::~VLPhysMissilePlanner()
{
    delete pImpl_;
}

bool VLPhysMissilePlanner::addPlan(float distance, float height, std::int32_t sampleCount, float sineWaves,
                                   float amplitude)
{
    // Rejected before the count is converted to unsigned and used to size the arrays.
    if (sampleCount < 1)
        return false;
    return pImpl_->addPlan(distance, std::make_unique<VLPhysMissilePlan>(height, sampleCount, sineWaves, amplitude));
}

double VLPhysMissilePlanner::planMissile(const MexPoint3d& start, const MexPoint3d& target, float speed,
                                         const MexTransform3d& frame, PhysLinearMotionPlan** ppStrandA,
                                         PhysLinearMotionPlan** ppStrandB) const
{
    // Only the horizontal distance selects and scales the shape; the heights are passed on
    // separately. The start's x and y go no further, so the frame must supply position and
    // heading.
    const float dx = target.x() - start.x();
    const float dy = target.y() - start.y();
    const float distance = std::sqrt(dx * dx + dy * dy);
    return planMissileOverDistance(start.z(), target.z(), distance, speed, frame, ppStrandA, ppStrandB);
}

double VLPhysMissilePlanner::planMissileOverDistance(float startHeight, float targetHeight, float distance,
                                                     float speed, const MexTransform3d& frame,
                                                     PhysLinearMotionPlan** ppStrandA,
                                                     PhysLinearMotionPlan** ppStrandB, float) const
{
    *ppStrandA = nullptr;
    *ppStrandB = nullptr;
    const VLPhysMissilePlan* pShape = pImpl_->planFor(distance);
    // The negated comparison also catches a speed that is not a number. Counts are odd, so fewer
    // than 3 means a single sample, which has no interval to time.
    if (pShape == nullptr || !(speed > 0.0f) || pShape->nSamples() < 3)
        return 0.0;

    const std::uint32_t n = pShape->nSamples();
    const std::uint32_t h = (n - 1) / 2;
    const float dz = targetHeight - startHeight;
    // The apex lies the shape's height above the higher end. With a height of 3, a target 5 above
    // gives apex 8 and descent 3; one 5 below gives apex 3 and descent 8.
    const float apex = std::max(dz, 0.0f) + pShape->height();
    const float descent = apex - dz;
    const double total = distance / speed;
    // There is one interval fewer than samples: distance 30 at speed 10 with 11 samples takes 3,
    // in steps of 0.3.
    const double step = total / (n - 1);

    auto pathPoint = [&](const VLPhysMissilePlan::Point& point, std::uint32_t p) {
        // The climb scales from the start's height and the fall from the target's. Both reach the
        // apex at the middle sample, where the profile is 1, so the halves join without a jump.
        const float arch = p < h ? apex * pShape->profile(p) : dz + descent * pShape->profile(p);
        MexTransform3d result(MexPoint3d(point.x * distance, point.y, point.z + arch));
        result.transformBy(frame);
        return result;
    };
    auto strand = [&](auto point) {
        // The plan is created from its first two points, so the loop adds from the third on.
        auto* pPlan = new PhysLinearMotionPlan(pathPoint(point(0), 0), pathPoint(point(1), 1), step);
        for (std::uint32_t p = 2; p < n; ++p)
            pPlan->add(pathPoint(point(p), p), p * step);
        return pPlan;
    };
    *ppStrandA = strand([&](std::uint32_t p) { return pShape->strandA(p); });
    *ppStrandB = strand([&](std::uint32_t p) { return pShape->strandB(p); });
    // Both strands use the same sample times, so either one's duration stands for the pair.
    return (*ppStrandA)->duration();
}

std::ostream& operator<<(std::ostream& out, const VLPhysMissilePlanner& planner)
{
    baseWriteDebugStart(out, "VLPhysMissilePlanner", &planner);
    out << "pImpl_ ";
    baseWriteAddress(out, planner.pImpl_);
    out << std::endl;
    baseWriteDebugEnd(out, "VLPhysMissilePlanner", &planner);
    return out;
}
