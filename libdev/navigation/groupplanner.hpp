#pragma once
// NavGroupPlanner: a destination for each member of a group ordered to one point, so that the
// group arrives roughly in the formation it left in. NavFormationPlanner splits the group into
// clusters of actors standing close together, moves each cluster as a block onto the target and
// finds each member a free spot near its block position, reserving the spots it has chosen.

#include "containers/vector.hpp"
#include "maths/point2d.hpp"
#include "maths/point3d.hpp"

#include <cstddef>
#include <memory>

class NavGroupHandle;
class NavMobileActor;

// Actors that stood close together: the mean of their positions when the cluster was made, and
// the members by increasing distance from it.
struct NavGroupCluster
{
    MexPoint2d centre;
    ctl_vector<NavMobileActor*> members;
};

class NavGroupPlanner
{
public:
    explicit NavGroupPlanner(NavGroupHandle& group) : pGroup_(&group) {}
    virtual ~NavGroupPlanner();

    NavGroupPlanner(const NavGroupPlanner&) = delete;
    NavGroupPlanner& operator=(const NavGroupPlanner&) = delete;

    // Forgets the previous results and plans again.
    void replan(const MexPoint2d& target);
    std::size_t resultCount() const { return pResults_ ? pResults_->size() : 0; }
    // The destination of result index, with its actor.
    MexPoint3d result(std::size_t index, NavMobileActor*& pActor) const;

    std::size_t clusterCount() const { return pClusters_ ? pClusters_->size() : 0; }
    const NavGroupCluster& cluster(std::size_t index) const { return (*pClusters_)[index]; }

protected:
    struct Result
    {
        NavMobileActor* pActor;
        MexPoint3d destination;
    };

    virtual void plan(const MexPoint2d& target) = 0;

    NavGroupHandle& group() const { return *pGroup_; }
    ctl_vector<NavGroupCluster>& clusters();
    ctl_vector<Result>& results();

private:
    NavGroupHandle* pGroup_;
    std::unique_ptr<ctl_vector<NavGroupCluster>> pClusters_;
    std::unique_ptr<ctl_vector<Result>> pResults_;
};

class NavFormationPlanner : public NavGroupPlanner
{
public:
    using NavGroupPlanner::NavGroupPlanner;

protected:
    void plan(const MexPoint2d& target) override;

private:
    void makeClusters();
};
