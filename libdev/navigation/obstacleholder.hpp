#pragma once
// NavObstacleHolder: the obstacles made together for one entity, owned as a set. Deleting the
// holder deletes every handle and so its body.

#include "containers/pvector.hpp"

#include <cstddef>

class NavObstacle;

class NavObstacleHolder
{
public:
    NavObstacleHolder() = default;
    virtual ~NavObstacleHolder();

    NavObstacleHolder(const NavObstacleHolder&) = delete;
    NavObstacleHolder& operator=(const NavObstacleHolder&) = delete;

    virtual std::size_t count() const = 0;
    virtual NavObstacle& obstacle(std::size_t i) = 0;
    virtual const NavObstacle& obstacle(std::size_t i) const = 0;
};

// Several handles, copied from the builder's list.
class NavObstacleGroupHolder : public NavObstacleHolder
{
public:
    explicit NavObstacleGroupHolder(const ctl_pvector<NavObstacle>& obstacles);
    ~NavObstacleGroupHolder() override;

    std::size_t count() const override { return obstacles_.size(); }
    NavObstacle& obstacle(std::size_t i) override { return *obstacles_[i]; }
    const NavObstacle& obstacle(std::size_t i) const override { return *obstacles_[i]; }

private:
    ctl_pvector<NavObstacle> obstacles_;
};

// One handle; every index gives it.
class NavSingleObstacleHolder : public NavObstacleHolder
{
public:
    explicit NavSingleObstacleHolder(NavObstacle* pObstacle) : pObstacle_(pObstacle) {}
    ~NavSingleObstacleHolder() override;

    std::size_t count() const override { return 1; }
    NavObstacle& obstacle(std::size_t) override { return *pObstacle_; }
    const NavObstacle& obstacle(std::size_t) const override { return *pObstacle_; }

private:
    NavObstacle* pObstacle_;
};
