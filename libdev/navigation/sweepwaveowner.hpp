#pragma once
// NavSweepWaveOwner: the game object behind a sweep wave (an area effect), told of each entity
// that the wave reaches. It builds the wave and deletes it with itself; the space deletes the
// owner once the wave has finished.

#include <iosfwd>

class MexPoint2d;
class NavManager;
class NavSweepWave;
class W4dEntity;

class NavSweepWaveOwner
{
public:
    NavSweepWaveOwner(NavManager& space, double startTime, const MexPoint2d& centre, float startRadius, float maxRadius,
                      float growth);
    virtual ~NavSweepWaveOwner();

    NavSweepWaveOwner(const NavSweepWaveOwner&) = delete;
    NavSweepWaveOwner& operator=(const NavSweepWaveOwner&) = delete;

    // Once for each entity the wave reaches.
    virtual void entityReached(W4dEntity* pEntity) = 0;

    NavSweepWave& wave() const { return *pWave_; }

private:
    NavSweepWave* pWave_;
};

std::ostream& operator<<(std::ostream& out, const NavSweepWaveOwner& owner);
