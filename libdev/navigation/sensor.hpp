#pragma once
// NavSensor: which races see its owner (a mobile actor body or an immobile actor) now, and where
// and when each race last saw it. It recomputes the set at the space's on-screen interval while
// the owner's entity is drawn and at the off-screen interval otherwise, and reports every change
// to the race relations.

#include "navigation/racemask.hpp"

#include "containers/vector.hpp"
#include "maths/compressedpoint3d.hpp"

#include <cstdint>
#include <iosfwd>

class MexPoint3d;
class NavManagerImpl;
class NavRaceRelations;
class W4dEntity;

class NavSensor
{
public:
    // A race's last sight of the owner: when it lost sight and where the owner's feet were.
    struct LastSeen
    {
        double time;
        MexCompressedPoint3d position;
        std::int32_t race;
    };

    virtual ~NavSensor();

    NavSensor(const NavSensor&) = delete;
    NavSensor& operator=(const NavSensor&) = delete;

    virtual NavManagerImpl& space() const = 0;
    virtual W4dEntity& entity() const = 0;
    virtual std::int32_t race() const = 0;
    virtual void feetPosition(MexPoint3d& point) const = 0;
    virtual bool isMobile() const = 0;
    virtual void eyePosition(MexPoint3d& point) const = 0;
    // Raises the race relations' largest sight radius of the sensor's kind.
    virtual void sightRadiusChanged(float radius) = 0;

    void setSightRadius(float radius);
    float sightRadius() const { return sightRadius_; }
    // Races that always see the owner, beside its own and its friends.
    void setSharedWith(const NavRaceMask& races) { sharedWith_ = races; }
    const NavRaceMask& sharedWith() const { return sharedWith_; }
    const NavRaceMask& seenBy() const { return seenBy_; }
    double lastUpdate() const { return lastUpdate_; }

    // Updates when the on-screen interval has passed and the owner was drawn lately, or when the
    // off-screen interval has passed.
    void dueCheck(double worldTime);
    void update();
    // Seen now, or (for a non-zero age) lost from sight at most that many seconds ago.
    bool seenWithin(std::int32_t race, double maximumAge) const;
    // Where the race sees the owner now, else where it last saw it.
    bool lastSeenPosition(std::int32_t race, MexPoint3d& point) const;
    const ctl_vector<LastSeen>& lastSeen() const { return lastSeen_; }

    void print(std::ostream& out) const;

protected:
    NavSensor(NavManagerImpl& space, std::int32_t race, float sightRadius, bool mobile);

private:
    // The eye of the observer at from sees the owner's eye: neither the ground nor an obstacle
    // (other than those of either logic object) is in the way.
    bool clearLine(const MexPoint3d& from, const MexPoint3d& eye, std::uint32_t observer, std::uint32_t me) const;
    // The immobile sights in range that see the owner's eye add their races.
    void seenByImmobileSights(const MexPoint3d& feet, const MexPoint3d& eye, std::uint32_t me);
    void applyChange(const NavRaceMask& old);

    double lastUpdate_;
    float sightRadius_;
    NavRaceMask seenBy_;
    NavRaceMask sharedWith_;
    ctl_vector<LastSeen> lastSeen_;
    bool mobile_;
};

std::ostream& operator<<(std::ostream& out, const NavSensor& sensor);
