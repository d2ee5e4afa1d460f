/*
 * Stores an entity's named animations, applies them to entities and saves or loads the whole tree.
 * A table owns animations, an animation owns its direct entries and its groups, and a group owns
 * entries meant for named links; each destructor deletes the level below. Playing works out a
 * default repetition count, applies group entries to the links found and direct entries to the
 * target, then returns a length taken from a cached duration. Setters that change the length mark
 * that cache dirty. Each perRead must take fields in exactly the order its perWrite put them.
 */
#include "world/animationtable.hpp"

#include "maths/transform3d.hpp"
#include "persistence/fundamental.hpp"
#include "persistence/persistence.hpp"
#include "persistence/string.hpp"
#include "utility/stringset.hpp"
#include "world/animationdata.hpp"
#include "world/deletionqueue.hpp"
#include "world/entity.hpp"
#include "world/impl/ownedpvector.hpp"
#include "world/manager.hpp"

#include <algorithm>
#include <cctype>
#include <limits>

namespace
{
bool equalIgnoringCase(std::string_view a, std::string_view b)
{
    // The size test comes first because this form of std::equal reads as many characters from b as
    // a holds. The casts matter too: std::tolower is undefined for negative char values other than
    // EOF.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The entry's own count, or the animation's.
std::uint32_t repetitionsOf(const W4dAnimationData& entry, std::uint32_t defaultRepetitions)
{
    // Zero in an entry means no count of its own. With a default of 12, an entry holding 0 runs 12
    // times and one holding 5 runs 5 times.
    return entry.repetitions() != 0 ? entry.repetitions() : defaultRepetitions;
}
} // namespace

// Groups

W4dIAnimationGroup::W4dIAnimationGroup(const ctl_vector<W4dAnimationData*>& entries,
                                       const ctl_vector<UtlPooledString>& links)
    : links_(links)
{
    // Only the pointers are copied, so the caller must not delete the entries or give them to a
    // second group: the destructor here deletes them.
    entries_.reserve(entries.size());
    for (W4dAnimationData* pEntry : entries)
        entries_.push_back(pEntry);
}

W4dIAnimationGroup::~W4dIAnimationGroup()
{
    w4dimpl::deleteAll(entries_);
}

void perWrite(PerOstream& out, const W4dIAnimationGroup& group)
{
    w4dimpl::writeOwnedPVector(out, group.entries_);
    perWriteCount(out, static_cast<std::uint32_t>(group.links_.size()));
    for (const UtlPooledString& link : group.links_)
        UtlStringSet::writePooledString(out, link);
}

void perRead(PerIstream& in, W4dIAnimationGroup& group)
{
    w4dimpl::readOwnedPVector(in, group.entries_);
    // A count above 1u << 20 (1,048,576) is out of bounds for this read, which keeps a damaged
    // stream from driving a huge loop. The loop also stops as soon as the stream has failed.
    const std::uint32_t count =
        Persistence::instance().readCount(in, sizeof(std::uint32_t), 1u << 20, "number of link names");
    UtlStringSet& names = W4dManager::instance().nameSet();
    for (std::uint32_t i = 0; i < count && !in.failed(); ++i)
    {
        UtlPooledString link;
        // Link names are read through the world manager's name set, so the manager must be
        // available before any group is loaded.
        names.readPooledString(in, link);
        group.links_.push_back(link);
    }
}

// Animations

W4dIEntityAnimation::W4dIEntityAnimation()
{
    entries_.setPendingReserve(2);
    groups_.setPendingReserve(2);
}

W4dIEntityAnimation::~W4dIEntityAnimation()
{
    w4dimpl::deleteAll(entries_);
    w4dimpl::deleteAll(groups_);
}

void perWrite(PerOstream& out, const W4dIEntityAnimation& impl)
{
    w4dimpl::writeOwnedPVector(out, impl.entries_);
    w4dimpl::writeOwnedPVector(out, impl.groups_);
    // The cached duration is saved with its dirty flag, so a loaded animation either reuses a
    // valid length or works it out on the first call to duration().
    out << impl.name_ << impl.repetitions_ << impl.autoPlay_ << impl.duration_ << impl.durationDirty_
        << impl.useCopy_ << impl.useCopyChild_;
}

void perRead(PerIstream& in, W4dIEntityAnimation& impl)
{
    w4dimpl::readOwnedPVector(in, impl.entries_);
    w4dimpl::readOwnedPVector(in, impl.groups_);
    in >> impl.name_ >> impl.repetitions_ >> impl.autoPlay_ >> impl.duration_ >> impl.durationDirty_ >>
        impl.useCopy_ >> impl.useCopyChild_;
}

W4dEntityAnimation::W4dEntityAnimation(const string& name) : pImpl_(new W4dIEntityAnimation())
{
    pImpl_->name_ = name;
}

W4dEntityAnimation::~W4dEntityAnimation()
{
    delete pImpl_;
}

const string& W4dEntityAnimation::name() const
{
    return pImpl_->name_;
}

bool W4dEntityAnimation::autoPlay() const
{
    return pImpl_->autoPlay_;
}

void W4dEntityAnimation::autoPlay(bool on)
{
    pImpl_->autoPlay_ = on;
}

void W4dEntityAnimation::repetitions(std::uint32_t n)
{
    pImpl_->repetitions_ = n;
    // The cached duration includes this factor, so it has to be worked out again.
    pImpl_->durationDirty_ = true;
}

std::uint32_t W4dEntityAnimation::repetitions() const
{
    return pImpl_->repetitions_;
}

void W4dEntityAnimation::useCopy(bool on)
{
    pImpl_->useCopy_ = on;
}

void W4dEntityAnimation::useCopyChild(bool on)
{
    pImpl_->useCopyChild_ = on;
}

void W4dEntityAnimation::addData(W4dAnimationData* pEntry)
{
    // Searches for the first entry whose key is not below the new one and inserts in front of it.
    // With keys 1, 3, 3, 5 a new 3 lands at index 1, ahead of both older ones; a new 9 finds no
    // such entry and goes to the end.
    ctl_pvector<W4dAnimationData>& entries = pImpl_->entries_;
    const auto at = std::find_if(entries.begin(), entries.end(), [pEntry](const W4dAnimationData* pOther) {
        return pOther->orderKey() >= pEntry->orderKey();
    });
    entries.insert(at, pEntry);
    pImpl_->durationDirty_ = true;
}

void W4dEntityAnimation::add(const ctl_vector<W4dAnimationData*>& entries, const ctl_vector<UtlPooledString>& links)
{
    // Unlike addData, this does not sort: the group's entries keep the order given and are applied
    // in it.
    pImpl_->groups_.push_back(new W4dIAnimationGroup(entries, links));
    pImpl_->durationDirty_ = true;
}

std::size_t W4dEntityAnimation::nEntries() const
{
    // Direct entries only; those inside groups are not counted and cannot be reached through
    // entry().
    return pImpl_->entries_.size();
}

const W4dAnimationData& W4dEntityAnimation::entry(std::size_t index) const
{
    return *pImpl_->entries_[index];
}

double W4dEntityAnimation::play(W4dEntity* pEntity, const double& startTime, std::uint32_t repetitions,
                                std::uint32_t animationId)
{
    W4dIEntityAnimation& impl = *pImpl_;
    W4dEntity* pTarget = pEntity;
    // With a copy the original entity is left alone and all entries act on the copy. A child copy
    // hangs below the entity with a default transform; otherwise the copy becomes a sibling with
    // the entity's own parent and local transform.
    if (impl.useCopy_)
    {
        if (impl.useCopyChild_)
            pTarget = new W4dEntity(*pEntity, pEntity, MexTransform3d(), true);
        else
            pTarget = new W4dEntity(*pEntity, pEntity->pParent(), pEntity->localTransform(), true);
    }

    // Kept within 32 bits: a long endless animation must not wrap round to a short one.
    const std::uint32_t defaultRepetitions = static_cast<std::uint32_t>(std::min<std::uint64_t>(
        std::uint64_t(impl.repetitions_) * repetitions, std::numeric_limits<std::uint32_t>::max()));

    // Groups need links, so a target that is not composite skips them. A link name the target
    // lacks is passed over without an error, and the group's other names are still tried.
    if (pTarget->isComposite())
    {
        for (const W4dIAnimationGroup* pGroup : impl.groups_)
        {
            for (const UtlPooledString& linkName : pGroup->links())
            {
                W4dEntity* pLink = nullptr;
                if (!pTarget->findLinkByPooledName(linkName, &pLink))
                    continue;
                for (W4dAnimationData* pEntry : pGroup->entries())
                    pEntry->apply(pLink, startTime + pEntry->startOffset(),
                                  repetitionsOf(*pEntry, defaultRepetitions), animationId);
            }
        }
    }
    for (W4dAnimationData* pEntry : impl.entries_)
        pEntry->apply(pTarget, startTime + pEntry->startOffset(), repetitionsOf(*pEntry, defaultRepetitions),
                      animationId);

    // duration() already holds the animation's own repetitions, so only the argument is multiplied
    // in. For a longest entry of 2.0, own repetitions 3 and argument 4, the duration is 6.0 and
    // the result 24.0, while the default count for entries is 12.
    const double result = duration() * static_cast<double>(repetitions);
    // The copy is handed to the deletion queue with the time at which the animation ends, since
    // the caller gets no pointer to it.
    if (impl.useCopy_)
        W4dDeletionQueue::instance().add(pTarget, startTime + result);
    return result;
}

double W4dEntityAnimation::duration()
{
    W4dIEntityAnimation& impl = *pImpl_;
    if (impl.durationDirty_)
    {
        // The length of one pass is the latest end among all entries, start offset included. An
        // entry of 2.0 starting at 1.0 outlasts one of 2.5 starting at 0.0, giving 3.0; with 3
        // repetitions the cache holds 9.0. Without entries it is 0.
        double longest = 0.0;
        const auto consider = [&longest](const W4dAnimationData* pEntry) {
            const double end = pEntry->duration() + pEntry->startOffset();
            if (end > longest)
                longest = end;
        };
        for (const W4dAnimationData* pEntry : impl.entries_)
            consider(pEntry);
        // Group entries count even if the entity played later lacks their links, so the length
        // does not depend on the entity.
        for (const W4dIAnimationGroup* pGroup : impl.groups_)
            for (const W4dAnimationData* pEntry : pGroup->entries())
                consider(pEntry);
        impl.duration_ = impl.repetitions_ * longest;
        impl.durationDirty_ = false;
    }
    return impl.duration_;
}

void perWrite(PerOstream& out, const W4dEntityAnimation& animation)
{
    out << static_cast<const W4dIEntityAnimation*>(animation.pImpl_);
}

void perRead(PerIstream& in, W4dEntityAnimation& animation)
{
    perReadOwnedPointer(in, animation.pImpl_);
    // The other methods dereference pImpl_ without a test, so a null pointer in the stream must
    // fail the load.
    if (animation.pImpl_ == nullptr && !in.failed())
        in.fail("an animation without its contents");
}

// Tables

W4dIAnimationTable::W4dIAnimationTable()
{
    animations_.setPendingReserve(4);
}

W4dIAnimationTable::~W4dIAnimationTable()
{
    w4dimpl::deleteAll(animations_);
}

void perWrite(PerOstream& out, const W4dIAnimationTable& impl)
{
    w4dimpl::writeOwnedPVector(out, impl.animations_);
}

void perRead(PerIstream& in, W4dIAnimationTable& impl)
{
    w4dimpl::readOwnedPVector(in, impl.animations_);
}

W4dAnimationTable::W4dAnimationTable() : pImpl_(new W4dIAnimationTable()) {}

W4dAnimationTable::~W4dAnimationTable()
{
    delete pImpl_;
}

void W4dAnimationTable::add(W4dEntityAnimation* pAnimation)
{
    // Appending fixes the table order, which decides both name lookup and the order of automatic
    // play.
    pImpl_->animations_.push_back(pAnimation);
}

std::size_t W4dAnimationTable::size() const
{
    return pImpl_->animations_.size();
}

W4dEntityAnimation* W4dAnimationTable::animation(std::size_t index) const
{
    return pImpl_->animations_[index];
}

bool W4dAnimationTable::animation(std::string_view name, W4dEntityAnimation** ppAnimation) const
{
    for (W4dEntityAnimation* pAnimation : pImpl_->animations_)
    {
        // If two names differ only in case, such as "Walk" and "WALK", the later one can be
        // reached only by index.
        if (equalIgnoringCase(pAnimation->name(), name))
        {
            *ppAnimation = pAnimation;
            return true;
        }
    }
    return false;
}

void W4dAnimationTable::playAutoAnimations(W4dEntity* pEntity) const
{
    // The time is read once, so all automatic animations share the same start.
    const double now = W4dManager::instance().time();
    for (W4dEntityAnimation* pAnimation : pImpl_->animations_)
        if (pAnimation->autoPlay())
            pAnimation->play(pEntity, now, 1000000, 0);
}

void perWrite(PerOstream& out, const W4dAnimationTable& table)
{
    out << static_cast<const W4dIAnimationTable*>(table.pImpl_);
}

void perRead(PerIstream& in, W4dAnimationTable& table)
{
    perReadOwnedPointer(in, table.pImpl_);
    if (table.pImpl_ == nullptr && !in.failed())
        in.fail("an animation table without its contents");
}
