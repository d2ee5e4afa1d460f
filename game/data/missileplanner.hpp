#pragma once
// The flight of a spell missile: two strands spiralling around an arch from a start point to a
// target, each a timed linear motion plan. Path shapes are registered by the horizontal
// distance they serve (the "spellpath" blocks of "data/parmdata.dat"); a flight over d takes
// the first shape whose distance is strictly greater than d, else the longest one.

#include "containers/string.hpp"

#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <vector>

class MexPoint3d;
class MexTransform3d;
class PhysLinearMotionPlan;

// One path shape: N samples (odd) of two strands, as fractions of the path along x, sideways y
// and up z, with the arch factor of each sample.
class VLPhysMissilePlan
{
public:
    struct Point
    {
        float x = 0, y = 0, z = 0;
    };

    // An even sample count is raised by one; a negative height is taken positive.
    VLPhysMissilePlan(float height, std::int32_t sampleCount, float sineWaves, float amplitude);

    std::uint32_t nSamples() const { return nSamples_; }
    float height() const { return height_; }
    float amplitude() const { return amplitude_; }
    float sineWaves() const { return sineWaves_; }
    const Point& strandA(std::size_t i) const { return strandA_[i]; }
    const Point& strandB(std::size_t i) const { return strandB_[i]; }
    // sin(pi x) of sample i.
    float profile(std::size_t i) const { return profile_[i]; }

    friend std::ostream& operator<<(std::ostream& out, const VLPhysMissilePlan& plan);

private:
    std::vector<Point> strandA_;
    std::vector<Point> strandB_;
    float height_;
    float amplitude_;
    float sineWaves_;
    float turns_ = 1.5f;
    std::vector<float> profile_;
    std::uint32_t nSamples_;
};

class VLPhysMissilePlannerImpl
{
public:
    bool addPlan(float distance, std::unique_ptr<VLPhysMissilePlan> pPlan);
    // Null when no shape is registered.
    const VLPhysMissilePlan* planFor(float distance) const;
    bool empty() const { return plans_.empty(); }

    friend std::ostream& operator<<(std::ostream& out, const VLPhysMissilePlannerImpl& impl);

private:
    std::map<float, std::unique_ptr<VLPhysMissilePlan>> plans_;
    float longestDistance_ = 0.0f;
    const VLPhysMissilePlan* pLongest_ = nullptr;
};

class VLPhysMissilePlanner
{
public:
    static VLPhysMissilePlanner& instance();

    VLPhysMissilePlanner();
    ~VLPhysMissilePlanner();
    VLPhysMissilePlanner(const VLPhysMissilePlanner&) = delete;
    VLPhysMissilePlanner& operator=(const VLPhysMissilePlanner&) = delete;

    // Files a shape of the last four values under the distance (a distance already held keeps
    // its first shape). A sample count below 1 is refused with false: it gives no flight.
    bool addPlan(float distance, float height, std::int32_t sampleCount, float sineWaves, float amplitude);

    // The two strands of a flight from start to target at the speed, in the frame (the start
    // of the path, its x axis horizontal toward the target); the plans become the caller's.
    // Returns the duration. With no shape, a speed that is not above 0 or a shape of fewer
    // than 3 samples, no plans are made (both null) and the answer is 0.
    double planMissile(const MexPoint3d& start, const MexPoint3d& target, float speed, const MexTransform3d& frame,
                       PhysLinearMotionPlan** ppStrandA, PhysLinearMotionPlan** ppStrandB) const;
    // The same from the two heights and the horizontal distance; the last float is not used.
    double planMissileOverDistance(float startHeight, float targetHeight, float distance, float speed,
                                   const MexTransform3d& frame, PhysLinearMotionPlan** ppStrandA,
                                   PhysLinearMotionPlan** ppStrandB, float unused = 0.0f) const;

    const VLPhysMissilePlannerImpl& impl() const { return *pImpl_; }

    friend std::ostream& operator<<(std::ostream& out, const VLPhysMissilePlanner& planner);

private:
    VLPhysMissilePlannerImpl* pImpl_;
};
