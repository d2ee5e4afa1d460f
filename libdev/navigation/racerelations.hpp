#pragma once
// NavRaceRelations: which races share what they see, made by the game logic and handed to the
// navigation space, which owns it. Entry r holds the races with which race r shares its sight.
// The logic decides whether an observer really sees a target and hears when sight changes.

#include "navigation/racemask.hpp"

#include <array>
#include <cstdint>
#include <iosfwd>

// A logic object: the client data of a scene-graph entity (the logic's world id of the actor).
using NavLogicObject = std::uint32_t;

class NavRaceRelations
{
public:
    NavRaceRelations();
    virtual ~NavRaceRelations();

    NavRaceRelations(const NavRaceRelations&) = delete;
    NavRaceRelations& operator=(const NavRaceRelations&) = delete;

    virtual bool canSee(NavLogicObject target, NavLogicObject observer) = 0;
    virtual void seenChanged(NavLogicObject object, bool lostSight, const std::int32_t& race) = 0;

    NavRaceMask& presentRaces() { return presentRaces_; }
    const NavRaceMask& presentRaces() const { return presentRaces_; }

    float largestMobileSightRadius() const { return largestMobileSightRadius_; }
    float largestImmobileSightRadius() const { return largestImmobileSightRadius_; }
    // Raise the largest radius to the value when it is larger; never lower it.
    void raiseMobileSightRadius(float radius);
    void raiseImmobileSightRadius(float radius);

    // The race must be 0 to 31.
    const NavRaceMask& entry(std::int32_t race) const { return entries_[static_cast<std::size_t>(race)]; }
    void setEntry(std::int32_t race, const NavRaceMask& entry) { entries_[static_cast<std::size_t>(race)] = entry; }

private:
    NavRaceMask presentRaces_;
    float largestMobileSightRadius_ = 0.0f;
    float largestImmobileSightRadius_ = 0.0f;
    std::array<NavRaceMask, NavRaceMask::maxRace + 1> entries_;
};

std::ostream& operator<<(std::ostream& out, const NavRaceRelations& relations);
