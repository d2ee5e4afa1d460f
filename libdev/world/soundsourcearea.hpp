#pragma once
// The areas of level sound sources: a disc, a segment, or a set of these. Each has the box in
// which a listener activates its source, and gives the point nearest to the listener or a random
// point. The random points come from a generator that starts at state 0, so that every run
// follows the same sequence.

#include "containers/vector.hpp"
#include "maths/alignedbox2d.hpp"
#include "maths/basicrandom.hpp"
#include "maths/point2d.hpp"

class SndSourceArea
{
public:
    virtual ~SndSourceArea() = default;
    virtual MexPoint2d nearestPoint(const MexPoint2d& point) = 0;
    virtual MexPoint2d randomPoint() = 0;

    const MexAlignedBox2d& activationBox() const { return box_; }

protected:
    SndSourceArea() : random_(0) {}
    SndSourceArea(const SndSourceArea&) = delete;
    SndSourceArea& operator=(const SndSourceArea&) = delete;

    // 0 to 1 from the area's own generator.
    float nextFraction();

    MexAlignedBox2d box_;
    MexBasicRandom random_;
};

class SndSourceCircle : public SndSourceArea
{
public:
    // The box is the disc's grown by the extent on every side.
    SndSourceCircle(const MexPoint2d& centre, float radius, float extent);
    MexPoint2d nearestPoint(const MexPoint2d& point) override;
    MexPoint2d randomPoint() override;

private:
    MexPoint2d centre_;
    float radius_;
};

class SndSourceLine : public SndSourceArea
{
public:
    SndSourceLine(const MexPoint2d& end1, const MexPoint2d& end2, float extent);
    MexPoint2d nearestPoint(const MexPoint2d& point) override;
    MexPoint2d randomPoint() override;

private:
    MexPoint2d end1_;
    MexPoint2d end2_;
};

class SndSourceAreaSet : public SndSourceArea
{
public:
    SndSourceAreaSet() = default;
    ~SndSourceAreaSet() override;
    // Takes the area; the set's box grows to hold its box.
    void add(SndSourceArea* pArea);
    MexPoint2d nearestPoint(const MexPoint2d& point) override;
    MexPoint2d randomPoint() override;
    std::size_t size() const { return areas_.size(); }

private:
    ctl_vector<SndSourceArea*> areas_;
};
