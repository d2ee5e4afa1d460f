/*
 * Turns one target point into a destination for each member of a group. A replan drops the old
 * results and calls plan, which gathers the members into clusters and serves the clusters nearest
 * the target first, and within a cluster the members nearest its centre. Each member's offset from
 * the centre is carried over to the target, and a free spot is sought there. The chosen spots are
 * held by obstacles that last until plan returns, so members served early have first pick.
 */
#include "navigation/groupplanner.hpp"

#include "navigation/freepositionfinder.hpp"
#include "navigation/group.hpp"
#include "navigation/impl/managerimpl.hpp"
#include "navigation/impl/mobileactorimpl.hpp"
#include "navigation/manager.hpp"
#include "navigation/mobileactor.hpp"
#include "navigation/obstacle.hpp"
#include "navigation/terrain.hpp"

#include "maths/transform3d.hpp"

#include <algorithm>
#include <memory>
#include <vector>

NavGroupPlanner::~NavGroupPlanner() = default;

void NavGroupPlanner::replan(const MexPoint2d& target)
{
    // Dropping the list makes results() start an empty one, so plan only has to append.
    pResults_.reset();
    plan(target);
}

MexPoint3d NavGroupPlanner::result(std::size_t index, NavMobileActor*& pActor) const
{
    // The index must be below resultCount(), which also means that a plan has been made.
    const Result& record = (*pResults_)[index];
    pActor = record.pActor;
    return record.destination;
}

ctl_vector<NavGroupCluster>& NavGroupPlanner::clusters()
{
    if (!pClusters_)
        pClusters_ = std::make_unique<ctl_vector<NavGroupCluster>>();
    return *pClusters_;
}

ctl_vector<NavGroupPlanner::Result>& NavGroupPlanner::results()
{
    if (!pResults_)
        pResults_ = std::make_unique<ctl_vector<Result>>();
    return *pResults_;
}

namespace
{
MexPoint2d groundOf(const NavMobileActor& actor) { return MexPoint2d(actor.position().x(), actor.position().y()); }

// A cluster while it is being gathered: its members and the box round their positions.
struct Gathering
{
    explicit Gathering(NavMobileActor* pFirst)
    {
        members.reserve(32);
        members.push_back(pFirst);
        const MexPoint2d p = groundOf(*pFirst);
        xMin = xMax = p.x();
        yMin = yMax = p.y();
    }
    void take(NavMobileActor* pActor)
    {
        members.push_back(pActor);
        const MexPoint2d p = groundOf(*pActor);
        xMin = std::min(xMin, p.x());
        xMax = std::max(xMax, p.x());
        yMin = std::min(yMin, p.y());
        yMax = std::max(yMax, p.y());
    }
    void merge(const Gathering& other)
    {
        for (NavMobileActor* pActor : other.members)
            members.push_back(pActor);
        xMin = std::min(xMin, other.xMin);
        xMax = std::max(xMax, other.xMax);
        yMin = std::min(yMin, other.yMin);
        yMax = std::max(yMax, other.yMax);
    }
    // Squared distance from the point to the box, 0 inside it. For a box from 0 to 10 on both axes
    // and the point (13, 14), dx is 3 and dy is 4, which gives 25.
    float sqrDistance(const MexPoint2d& p) const
    {
        const float dx = std::max({xMin - p.x(), 0.0f, p.x() - xMax});
        const float dy = std::max({yMin - p.y(), 0.0f, p.y() - yMax});
        return dx * dx + dy * dy;
    }
    // Actors standing exactly on one point never make a cluster near.
    bool allAt(const MexPoint2d& p) const
    {
        return std::all_of(members.begin(), members.end(),
                           [&p](const NavMobileActor* pActor) { return groundOf(*pActor) == p; });
    }

    std::vector<NavMobileActor*> members;
    float xMin, yMin, xMax, yMax;
};
} // namespace

void NavFormationPlanner::makeClusters()
{
    ctl_vector<NavGroupCluster>& made = clusters();
    // Cleared before the group is looked up, so a dissolved group leaves no clusters and plan then
    // yields no results.
    made.clear();
    const NavGroup* pGroup = group().group();
    if (!pGroup)
        return;
    const float r = group().space().impl().groupSeparationThreshold();
    std::vector<Gathering> gathering;
    for (NavMobileActor* pActor : pGroup->members())
    {
        const MexPoint2d p = groundOf(*pActor);
        std::size_t first = gathering.size();
        for (std::size_t i = 0; i < gathering.size();)
        {
            // An actor exactly where all of a cluster's members stand does not join it, so two
            // actors on one point start two clusters. Reach is measured to the cluster's box, not
            // to its nearest member.
            if (gathering[i].allAt(p) || gathering[i].sqrDistance(p) > r * r)
            {
                ++i;
                continue;
            }
            if (first == gathering.size())
            {
                // The first cluster in reach takes the actor, and any later one in reach is merged
                // into it. Clusters are compared with the new actor alone, so two whose boxes grow
                // close stay apart until an actor lies within reach of both.
                first = i;
                gathering[i].take(pActor);
                ++i;
            }
            else
            {
                gathering[first].merge(gathering[i]);
                // The next cluster slides into slot i, so i stays put. The erased slot lies after
                // first, whose index therefore remains valid.
                gathering.erase(gathering.begin() + static_cast<std::ptrdiff_t>(i));
            }
        }
        if (first == gathering.size())
            gathering.emplace_back(pActor);
    }

    for (Gathering& g : gathering)
    {
        NavGroupCluster cluster;
        float x = 0.0f;
        float y = 0.0f;
        for (const NavMobileActor* pActor : g.members)
        {
            x += pActor->position().x();
            y += pActor->position().y();
        }
        // Never 0, as a gathering is built with its first member.
        const float n = static_cast<float>(g.members.size());
        cluster.centre = MexPoint2d(x / n, y / n);
        // Members at equal distances keep the order in which they were gathered.
        std::stable_sort(g.members.begin(), g.members.end(),
                         [&cluster](const NavMobileActor* pA, const NavMobileActor* pB) {
                             return groundOf(*pA).sqrDistance(cluster.centre) <
                                    groundOf(*pB).sqrDistance(cluster.centre);
                         });
        cluster.members.reserve(g.members.size());
        for (NavMobileActor* pActor : g.members)
            cluster.members.push_back(pActor);
        made.push_back(std::move(cluster));
    }
}

void NavFormationPlanner::plan(const MexPoint2d& target)
{
    makeClusters();
    ctl_vector<NavGroupCluster>& made = clusters();
    std::stable_sort(made.begin(), made.end(), [&target](const NavGroupCluster& a, const NavGroupCluster& b) {
        return a.centre.sqrDistance(target) < b.centre.sqrDistance(target);
    });

    NavManager& space = group().space();
    const NavFreePositionFinder finder(space);
    // Owns the obstacles on the spots already given out; they go when plan returns, so nothing
    // stays reserved afterwards.
    std::vector<std::unique_ptr<NavCircleObstacle>> reserved;
    ctl_vector<Result>& planned = results();
    for (const NavGroupCluster& cluster : made)
        for (NavMobileActor* pMember : cluster.members)
        {
            // With the target at (100, 50), the centre at (10, 10) and a member at (12, 9), the
            // wanted point is (102, 49).
            const MexPoint2d wanted(target.x() + pMember->position().x() - cluster.centre.x(),
                                    target.y() + pMember->position().y() - cluster.centre.y());
            MexPoint2d spot = target;
            // A member for whom no spot is found gets the target itself, whatever the finder left
            // in spot. Several members can end up there.
            if (!finder.findFor(wanted, *pMember, NavFreePositionFinder::IGNORE_ACTORS,
                                NavFreePositionFinder::FLYING_ATTRIBUTES, spot))
                spot = target;
            const float z = space.terrain().height(spot.x(), spot.y());
            reserved.push_back(std::make_unique<NavCircleObstacle>(space, spot.x(), spot.y(),
                                                                   pMember->interactionClearance(), z, z + 2.0f,
                                                                   MexTransform3d(), 0));
            planned.push_back(Result{pMember, MexPoint3d(spot.x(), spot.y(), z)});
        }
}
