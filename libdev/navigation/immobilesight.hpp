#pragma once
// NavImmobileSight: line of sight for an immobile actor, a place of power or an object on the
// ground: a sensor that tells which races see it and remembers where they lost it, and that sees
// others within its radius (0 until the game sets one). It registers with the space and files
// itself in the finest grid cell under its entity when it is built, and leaves both when destroyed.

#include <cstdint>
#include <iosfwd>

class MexPoint3d;
class NavGridCell;
class NavManager;
class NavManagerImpl;
class NavSensor;
class W4dEntity;

class NavImmobileSight
{
public:
    NavImmobileSight(W4dEntity* pEntity, NavManager& space, std::int32_t race);
    ~NavImmobileSight();

    NavImmobileSight(const NavImmobileSight&) = delete;
    NavImmobileSight& operator=(const NavImmobileSight&) = delete;

    // The sensor's full update now.
    void updateSight();
    // The sensor's update when due at the current world time.
    void dueCheck();

    void setSightRadius(float radius);
    float sightRadius() const;
    bool wasSeenBy(const std::int32_t& race, const double& seconds) const;
    bool lastSeenPosition(const std::int32_t& race, MexPoint3d& position) const;

    // The grid is going first: the cell is forgotten.
    void forgetCell() { pCell_ = nullptr; }

    W4dEntity& entity() const { return *pEntity_; }
    NavManagerImpl& space() const { return *pSpace_; }
    NavSensor& sensor() const { return *pSensor_; }
    NavGridCell* cell() const { return pCell_; }
    std::int32_t race() const { return race_; }

private:
    W4dEntity* pEntity_;
    NavManagerImpl* pSpace_;
    NavSensor* pSensor_;
    NavGridCell* pCell_;
    std::int32_t race_;
};

std::ostream& operator<<(std::ostream& out, const NavImmobileSight& sight);
