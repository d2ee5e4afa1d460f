#pragma once
// Obstacle filters: predicates that name the obstacles a query leaves out. They chain through a
// counted pointer; an obstacle matched by any filter of the chain is skipped.

#include "containers/countedptr.hpp"

#include <cstdint>

class NavObstacle;

class NavObstacleFilter
{
public:
    NavObstacleFilter() = default;
    virtual ~NavObstacleFilter();

    NavObstacleFilter(const NavObstacleFilter&) = delete;
    NavObstacleFilter& operator=(const NavObstacleFilter&) = delete;

    // True when the filter leaves nothing out whatever it is asked.
    virtual bool matchesNothing() const { return false; }
    virtual bool matches(const NavObstacle& obstacle) const = 0;

    bool matchesChain(const NavObstacle& obstacle) const;
    void setNext(const CtlCountedPtr<NavObstacleFilter>& next) { next_ = next; }

private:
    CtlCountedPtr<NavObstacleFilter> next_;
};

// Headroom of h beneath the obstacle: its bottom (plus its ground with withGround) is above h.
class NavClearanceFilter : public NavObstacleFilter
{
public:
    NavClearanceFilter(float h, bool withGround) : h_(h), withGround_(withGround) {}
    bool matches(const NavObstacle& obstacle) const override;

private:
    float h_;
    bool withGround_;
};

// The obstacle's bottom (plus its ground with withGround) is below h.
class NavLowObstacleFilter : public NavObstacleFilter
{
public:
    NavLowObstacleFilter(float h, bool withGround) : h_(h), withGround_(withGround) {}
    bool matches(const NavObstacle& obstacle) const override;

private:
    float h_;
    bool withGround_;
};

// The obstacle has attributes and all of them are in the mask.
class NavAttributeFilter : public NavObstacleFilter
{
public:
    explicit NavAttributeFilter(std::uint32_t mask) : mask_(mask) {}
    bool matches(const NavObstacle& obstacle) const override;

private:
    std::uint32_t mask_;
};

// The obstacle has none of the mask's attributes.
class NavNoAttributeFilter : public NavObstacleFilter
{
public:
    explicit NavNoAttributeFilter(std::uint32_t mask) : mask_(mask) {}
    bool matches(const NavObstacle& obstacle) const override;

private:
    std::uint32_t mask_;
};

// The obstacle's body carries the search mark.
class NavMarkedObstacleFilter : public NavObstacleFilter
{
public:
    explicit NavMarkedObstacleFilter(std::uint32_t mark) : mark_(mark) {}
    bool matches(const NavObstacle& obstacle) const override;

private:
    std::uint32_t mark_;
};

// The obstacle's entity carries the client data (a cast leaves its target's own obstacles out).
class NavClientDataFilter : public NavObstacleFilter
{
public:
    explicit NavClientDataFilter(std::uint32_t clientData) : clientData_(clientData) {}
    bool matches(const NavObstacle& obstacle) const override;

private:
    std::uint32_t clientData_;
};

class NavAnyObstacleFilter : public NavObstacleFilter
{
public:
    bool matchesNothing() const override { return true; }
    bool matches(const NavObstacle&) const override { return false; }
};

// The obstacle's body is not large.
class NavSmallObstacleFilter : public NavObstacleFilter
{
public:
    bool matches(const NavObstacle& obstacle) const override;
};
