/*
 * Keeps timed copies of a model on an entity. w4dAttachAtAttachmentPoints turns a percentage into
 * a choice of points, asks occupied which of them hold a copy that is not yet shrinking, and calls
 * attach for each chosen one. attach makes or refreshes one entry per attachment name and point,
 * gives its copy a scale plan and lowers nextCheckTime_. update uses that time to leave the list
 * alone until an end can have passed. The constructor and destructor enter the tracker in the
 * root's register and take it out again.
 */
#include "world/timedattachments.hpp"

#include "containers/nb_vector.hpp"
#include "maths/basicrandom.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "maths/vec3.hpp"
#include "motion/linearscalarplan.hpp"
#include "motion/linearvector3dplan.hpp"
#include "render/scale.hpp"
#include "utility/stringset.hpp"
#include "world/entity.hpp"
#include "world/generalscaleplans.hpp"
#include "world/iattachmentdata.hpp"
#include "world/impl/entityimpl.hpp"
#include "world/manager.hpp"
#include "world/root.hpp"

#include <algorithm>
#include <cmath>
#include <ostream>

namespace
{
// Climbs to the topmost ancestor. The isRoot check is what permits the cast; a tree whose top is
// no root gives null, and its trackers join no register.
W4dRoot* rootOf(W4dEntity* pEntity)
{
    while (pEntity->hasParent())
        pEntity = pEntity->pParent();
    return pEntity->isRoot() ? static_cast<W4dRoot*>(pEntity) : nullptr;
}

// Null when the entity has no attachment of that name, which callers treat as nothing to do.
const W4dIAttachmentData* attachmentOf(const W4dEntity& entity, const UtlPooledString& name)
{
    W4dIAttachmentData* pSet = nullptr;
    return entity.entityImpl().attachmentData(name, &pSet) ? pSet : nullptr;
}

// The entity itself for an empty link name, else its link of that name, or null.
W4dEntity* pointOwner(W4dEntity& entity, const W4dIAttachmentDataEntry& point)
{
    if (point.linkName.text().empty())
        return &entity;
    W4dEntity* pLink = nullptr;
    return entity.findLinkByPooledName(point.linkName, &pLink) ? pLink : nullptr;
}

bool isUniform(const W4dIAttachmentDataEntry& point)
{
    return std::fabs(point.sizeX - point.sizeY) <= 0.0001f && std::fabs(point.sizeY - point.sizeZ) <= 0.0001f &&
           std::fabs(point.sizeX - point.sizeZ) <= 0.0001f;
}

// The point's size at r - s, shrinking to a thousandth at r.
W4dEntity::ScalePlanPtr shrinkPlan(const W4dIAttachmentDataEntry& point, double r, double s)
{
    // Both branches give one value more than times: the first value holds from the plan's start,
    // the second at r - s, the third at r. With size 2, r = 10 and s = 3 the copy stays at 2 until
    // 7, then falls to 0.001 at 10.
    if (isUniform(point))
    {
        ctl_vector<float> times;
        times.push_back(static_cast<float>(r - s));
        times.push_back(static_cast<float>(r));
        ctl_vector<float> values;
        values.push_back(point.sizeX);
        values.push_back(point.sizeX);
        values.push_back(0.001f);
        const CtlCountedPtr<PhysScalarPlan> plan(new PhysLinearScalarPlan(times, values));
        return W4dEntity::ScalePlanPtr(new W4dGeneralUniformScalePlan(plan));
    }
    ctl_nb_vector<double> times;
    times.push_back(r - s);
    times.push_back(r);
    const MexVec3 size(point.sizeX, point.sizeY, point.sizeZ);
    ctl_nb_vector<MexVec3> sizes;
    sizes.push_back(size);
    sizes.push_back(size);
    // Each axis shrinks by the same factor, so the copy keeps its proportions down to the end.
    sizes.push_back(MexVec3(point.sizeX * 0.001f, point.sizeY * 0.001f, point.sizeZ * 0.001f));
    const CtlCountedPtr<PhysVector3dPlan> plan(new PhysLinearVector3dPlan(times, sizes));
    return W4dEntity::ScalePlanPtr(new W4dGeneralNonUniformScalePlan(plan));
}
} // namespace

// The root is looked up once, here; afterwards pRoot_ changes only when forgetRoot clears it.
W4dTimedAttachments::W4dTimedAttachments(W4dEntity* pOwner) : pOwner_(pOwner), pRoot_(rootOf(pOwner))
{
    if (pRoot_)
        pRoot_->timedChildRegister().push_back(this);
}

W4dTimedAttachments::~W4dTimedAttachments()
{
    // After forgetRoot the pointer is null and the register is left alone. Otherwise the tracker
    // must take itself out, or the register would keep a pointer to a deleted object.
    if (pRoot_ && pRoot_->hasTimedChildRegister())
    {
        W4dRoot::TimedChildRegister& trackers = pRoot_->timedChildRegister();
        const auto found = std::find(trackers.begin(), trackers.end(), this);
        if (found != trackers.end())
            trackers.erase(found);
    }
    // Frees the entries only, not the entities they point to.
    for (Entry* pEntry : entries_)
        delete pEntry;
}

void W4dTimedAttachments::attach(const W4dEntity& prototype, double endTime, double shrinkSeconds,
                                 const UtlPooledString& attachment, std::uint32_t pointIndex)
{
    const double now = W4dManager::instance().time();
    // Written as a negation so that an end time that is not a number is turned away too.
    if (!(endTime > now))
        return;
    const W4dIAttachmentData* pSet = attachmentOf(*pOwner_, attachment);
    if (!pSet || pointIndex >= pSet->entries().size())
        return;
    const W4dIAttachmentDataEntry& point = pSet->entries()[pointIndex];

    Entry* pEntry = nullptr;
    // At most one entry can match, since a new one is made only when this search finds none.
    for (Entry* pExisting : entries_)
        if (pExisting->attachmentName == attachment && pExisting->pointIndex == pointIndex)
            pEntry = pExisting;
    // A refresh keeps the copy that is there and does not use the prototype, so a different model
    // passed in has no effect until the old copy has expired.
    if (pEntry)
    {
        pEntry->endTime = endTime;
        pEntry->shrinkStartTime = endTime - shrinkSeconds;
    }
    else
    {
        W4dEntity* pParent = pointOwner(*pOwner_, point);
        // A point whose link is missing gets neither copy nor entry.
        if (!pParent)
            return;
        W4dEntity* pCopy = new W4dEntity(prototype, pParent, MexTransform3d(point.position));
        RenScale size;
        size.x(point.sizeX);
        size.y(point.sizeY);
        size.z(point.sizeZ);
        size.recomputeFlags();
        pCopy->scale(size, true);
        pCopy->inheritMeshInstanceFlag(1);
        // The braces fill the fields in the order in which Entry declares them. The two times are
        // both doubles, so swapping them there would still compile.
        pEntry = new Entry{pCopy, endTime, endTime - shrinkSeconds, pointIndex, attachment};
        entries_.push_back(pEntry);
    }

    const double r = endTime - now;
    // Plan times count from now. With 10 seconds left and 3 to shrink, r = 10 and s = 3. With 2
    // left and 3 to shrink, the shrink start already lies in the past, so s becomes r = 2 and
    // shrinking begins at once instead of at a negative time.
    const double s = pEntry->shrinkStartTime <= now ? r : shrinkSeconds;
    // The new plan begins at the point's full size, so a refreshed copy that was already shrinking
    // grows back.
    pEntry->pAttached->propagateScalePlan(shrinkPlan(point, r, s), now, 1, 0);
    // Only ever lowered here. When a refresh moves an end later, the old check time stays; the
    // sweep it causes finds nothing to delete for that entry and sets the time anew.
    nextCheckTime_ = std::min(nextCheckTime_, endTime);
}

std::uint32_t W4dTimedAttachments::occupied(const UtlPooledString& attachment, double time, Flags* pFlags) const
{
    const W4dIAttachmentData* pSet = attachmentOf(*pOwner_, attachment);
    const std::size_t nPoints = pSet ? pSet->entries().size() : 0;
    // Cleared first because resize alone would keep flags left from an earlier use.
    pFlags->clear();
    pFlags->resize(nPoints, false);
    std::uint32_t count = 0;
    // A copy that has begun to shrink does not count, so its point is reported as free; choosing
    // it again makes attach refresh that copy.
    for (const Entry* pEntry : entries_)
        if (pEntry->attachmentName == attachment && pEntry->shrinkStartTime > time)
        {
            // An index beyond the present points has no flag to set but is still counted.
            if (pEntry->pointIndex < nPoints)
                (*pFlags)[pEntry->pointIndex] = true;
            ++count;
        }
    return count;
}

bool W4dTimedAttachments::update()
{
    const double now = W4dManager::instance().time();
    // Until the check time has passed the answer is false, even for an empty list.
    if (!(now > nextCheckTime_))
        return false;
    // Starts far ahead; the entries that stay pull it back to the earliest of their ends.
    nextCheckTime_ = now + 1000000.0;
    // Runs from the back so that erasing an entry does not shift those still to be visited.
    for (std::size_t i = entries_.size(); i-- > 0;)
    {
        Entry* pEntry = entries_[i];
        if (!(pEntry->endTime < now))
        {
            nextCheckTime_ = std::min(nextCheckTime_, pEntry->endTime);
            continue;
        }
        delete pEntry->pAttached;
        delete pEntry;
        entries_.erase(entries_.begin() + std::ptrdiff_t(i));
    }
    return entries_.empty();
}

std::ostream& operator<<(std::ostream& out, const W4dTimedAttachments& tracker)
{
    out << "W4dTimedAttachments next check " << tracker.nextCheckTime_ << '\n';
    for (const W4dTimedAttachments::Entry* pEntry : tracker.entries_)
        out << "  " << pEntry->attachmentName << " point " << pEntry->pointIndex << " ends " << pEntry->endTime
            << " shrinks from " << pEntry->shrinkStartTime << '\n';
    return out;
}

void w4dAttachAtAttachmentPoints(W4dEntity& entity, const W4dEntity& prototype, double lifetime, double shrinkSeconds,
                                 std::string_view attachmentName, const MexPoint3d& referencePoint, double percentage)
{
    // Only exactly 0 stops here; a negative percentage ends up as one point below.
    if (percentage == 0.0)
        return;
    UtlPooledString name;
    if (!W4dManager::instance().nameSet().find(attachmentName, name))
        return;
    const W4dIAttachmentData* pSet = attachmentOf(entity, name);
    if (!pSet)
        return;
    const W4dIAttachmentData::Entries& points = pSet->entries();
    const std::size_t count = points.size();
    // Rounds to the nearest whole number: 30 percent of 8 points is 2.4, giving 2, and 10 percent
    // of 4 is 0.4, giving 0, which is raised to 1. The cap at count comes before the cast, so a
    // huge percentage cannot overflow it.
    const double wanted = std::floor(percentage * 0.01 * static_cast<double>(count) + 0.5);
    std::size_t n = wanted > 0.0 ? static_cast<std::size_t>(std::min(wanted, double(count))) : 0;
    if (n == 0)
        n = 1;
    const double now = W4dManager::instance().time();

    // Fetched only after the checks above, so an entity without the attachment gets no tracker
    // from this call.
    W4dTimedAttachments& tracker = entity.entityImpl().timedAttachmentsForEdit();
    W4dTimedAttachments::Flags flags;
    const std::size_t c = tracker.occupied(name, now, &flags);

    // k of the candidates, nearer points likelier: a point's weight is the sum of all distances
    // but its own.
    const auto select =
        [&](const ctl_vector<std::uint32_t>& candidates, std::size_t k, ctl_vector<std::uint32_t>* pChosen)
    {
        ctl_vector<float> distances;
        distances.reserve(candidates.size());
        float total = 0.0f;
        for (std::uint32_t index : candidates)
        {
            MexPoint3d position;
            // A point whose link is missing counts where it lies in the entity's own frame.
            if (!points[index].globalPosition(entity, &position))
            {
                position = points[index].position;
                entity.globalTransform().transform(position);
            }
            // Squared distances, in world coordinates. For 1, 4 and 5 the total is 10 and the
            // weights are 9, 6 and 5.
            const float d = referencePoint.sqrEuclideanDistance(position);
            distances.push_back(d);
            total += d;
        }
        ctl_vector<float> weights;
        weights.reserve(distances.size());
        for (float d : distances)
            weights.push_back(total - d);
        ctl_vector<int> drawn;
        mexWeightedRandomSelection(weights, static_cast<unsigned>(k), drawn);
        // The draw gives positions in the candidate list, which must be turned back into point
        // indices.
        for (int i : drawn)
            pChosen->push_back(candidates[std::size_t(i)]);
    };

    ctl_vector<std::uint32_t> occupiedPoints;
    ctl_vector<std::uint32_t> freePoints;
    for (std::uint32_t i = 0; i < flags.size(); ++i)
        (flags[i] ? occupiedPoints : freePoints).push_back(i);

    ctl_vector<std::uint32_t> chosen;
    // With 8 points, 3 of them occupied, n = 5 refreshes those 3 and draws 2 of the 5 free ones,
    // while n = 2 draws 2 of the 3 occupied. Repeated calls thus renew the same points before
    // spreading to others.
    if (n >= c)
    {
        chosen = occupiedPoints;
        if (n >= count)
            chosen.insert(chosen.end(), freePoints.begin(), freePoints.end());
        else if (n > c)
            select(freePoints, n - c, &chosen);
    }
    else
        select(occupiedPoints, n, &chosen);

    // With a lifetime of 0 or less, attach places nothing.
    for (std::uint32_t index : chosen)
        tracker.attach(prototype, now + lifetime, shrinkSeconds, name, index);
}
