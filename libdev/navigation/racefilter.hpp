#pragma once
// Race filters: predicates that name the mobile actors a query leaves out. A filter matches
// through its chain when its except filter (if any) does not match and its own test does, or
// when its next filter matches.

#include "navigation/racemask.hpp"
#include "navigation/racerelations.hpp"

#include "containers/countedptr.hpp"

#include <cstdint>

class NavMobileActor;

class NavRaceFilter
{
public:
    NavRaceFilter() = default;
    virtual ~NavRaceFilter();

    NavRaceFilter(const NavRaceFilter&) = delete;
    NavRaceFilter& operator=(const NavRaceFilter&) = delete;

    // True when the filter leaves nothing out whatever it is asked; a query then skips it.
    virtual bool matchesNothing() const { return false; }
    virtual bool matches(const NavMobileActor& actor) const = 0;

    bool matchesChain(const NavMobileActor& actor) const;
    void setNext(const CtlCountedPtr<NavRaceFilter>& next) { next_ = next; }
    void setExcept(const CtlCountedPtr<NavRaceFilter>& except) { except_ = except; }

private:
    CtlCountedPtr<NavRaceFilter> next_;
    CtlCountedPtr<NavRaceFilter> except_;
};

// The actor's race is in the mask.
class NavRaceMaskFilter : public NavRaceFilter
{
public:
    explicit NavRaceMaskFilter(const NavRaceMask& mask) : mask_(mask) {}
    bool matches(const NavMobileActor& actor) const override;

private:
    NavRaceMask mask_;
};

class NavAnyRaceFilter : public NavRaceFilter
{
public:
    bool matchesNothing() const override { return true; }
    bool matches(const NavMobileActor&) const override { return false; }
};

// With idleOnes false: the actor has a destination or a watch; with true: it has neither.
class NavBusyActorFilter : public NavRaceFilter
{
public:
    explicit NavBusyActorFilter(bool idleOnes) : idleOnes_(idleOnes) {}
    bool matches(const NavMobileActor& actor) const override;

private:
    bool idleOnes_;
};

class NavThisActorFilter : public NavRaceFilter
{
public:
    explicit NavThisActorFilter(const NavMobileActor& actor) : pActor_(&actor) {}
    bool matches(const NavMobileActor& actor) const override { return &actor == pActor_; }

private:
    const NavMobileActor* pActor_;
};

// The actor's body carries the search mark.
class NavStampFilter : public NavRaceFilter
{
public:
    explicit NavStampFilter(std::uint32_t mark) : mark_(mark) {}
    bool matches(const NavMobileActor& actor) const override;

private:
    std::uint32_t mark_;
};

// The actor's entity stands for one of two logic objects: a weapon's holder and its target, which
// a line of fire passes.
class NavLineOfFireFilter : public NavRaceFilter
{
public:
    NavLineOfFireFilter(NavLogicObject holder, NavLogicObject target) : holder_(holder), target_(target) {}
    bool matches(const NavMobileActor& actor) const override;

private:
    NavLogicObject holder_;
    NavLogicObject target_;
};
