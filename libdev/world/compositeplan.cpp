/*
 * Reads, writes and frees a composite's plan record, which sits behind a pointer that may be null.
 * The outer object forwards to the record and answers with an empty name, length 0.0 and no
 * entries when there is none. The record owns an entity plan and a list of entries by bare
 * pointer. That list is streamed by hand, as a count and then the pointers between the Pre and
 * Post calls, so writing and reading must keep the same order.
 */
#include "world/compositeplan.hpp"

#include "base/debugprint.hpp"
#include "persistence/list.hpp"
#include "persistence/string.hpp"
#include "utility/stringset.hpp"
#include "world/entity.hpp"
#include "world/manager.hpp"

#include <ostream>

void perWrite(PerOstream& out, const W4dCompositePlanEntry& entry)
{
    UtlStringSet::writePooledString(out, entry.linkName_);
    out << entry.plan_;
}

void perRead(PerIstream& in, W4dCompositePlanEntry& entry)
{
    W4dManager::instance().nameSet().readPooledString(in, entry.linkName_);
    in >> entry.plan_;
}

W4dCompositePlanImpl::~W4dCompositePlanImpl()
{
    // Deleting null does nothing, so a record whose plan is absent needs no test.
    delete pCompositePlan_;
    for (W4dCompositePlanEntry* pEntry : entries_)
        delete pEntry;
    entries_.clear();
}

void perWrite(PerOstream& out, const W4dCompositePlanImpl& impl)
{
    out << static_cast<const W4dEntityPlan*>(impl.pCompositePlan_);
    Persistence& persistence = Persistence::instance();
    persistence.writeObjectPre(out, &impl.entries_, "ctl_list");
    perWriteCount(out, static_cast<std::uint32_t>(impl.entries_.size()));
    for (const W4dCompositePlanEntry* pEntry : impl.entries_)
        out << pEntry;
    persistence.writeObjectPost(out, &impl.entries_, "ctl_list");
    out << impl.name_;
    out << impl.length_;
}

void perRead(PerIstream& in, W4dCompositePlanImpl& impl)
{
    perReadOwnedPointer(in, impl.pCompositePlan_);
    W4dEntityPlan::claimRead(impl.pCompositePlan_);
    Persistence& persistence = Persistence::instance();
    persistence.readObjectPre(in, &impl.entries_, "ctl_list", perTypeKey<ctl_list<W4dCompositePlanEntry*>>());
    // Each entry takes at least a pointer tag and an id.
    const std::uint32_t count = persistence.readCount(in, 5, 1u << 20, "composite plan entries");
    // A failed stream ends the loop early and null entries are dropped, so the list can end up
    // shorter than count.
    for (std::uint32_t i = 0; i < count && !in.failed(); ++i)
    {
        W4dCompositePlanEntry* pEntry = nullptr;
        perReadOwnedPointer(in, pEntry);
        if (pEntry)
            impl.entries_.push_back(pEntry);
    }
    persistence.readObjectPost(in, &impl.entries_, "ctl_list");
    in >> impl.name_;
    in >> impl.length_;
}

W4dCompositePlan::~W4dCompositePlan()
{
    delete pImpl_;
}

const string& W4dCompositePlan::name() const
{
    // Static, so the returned reference stays valid when there is no record.
    static const string none;
    return pImpl_ ? pImpl_->name_ : none;
}

double W4dCompositePlan::length() const
{
    return pImpl_ ? pImpl_->length_ : 0.0;
}

std::size_t W4dCompositePlan::nEntries() const
{
    return pImpl_ ? pImpl_->entries_.size() : 0;
}

void perWrite(PerOstream& out, const W4dCompositePlan& plan)
{
    out << static_cast<const W4dCompositePlanImpl*>(plan.pImpl_);
}

void perRead(PerIstream& in, W4dCompositePlan& plan)
{
    delete plan.pImpl_;
    // Without this the destructor could free the old record a second time if the read below sets
    // nothing.
    plan.pImpl_ = nullptr;
    perReadOwnedPointer(in, plan.pImpl_);
}

std::ostream& operator<<(std::ostream& out, const W4dCompositePlan& plan)
{
    baseWriteDebugStart(out, "W4dCompositePlan", &plan);
    out << "name \"" << plan.name() << "\" length " << plan.length() << " entries " << plan.nEntries() << '\n';
    baseWriteDebugEnd(out, "W4dCompositePlan", &plan);
    return out;
}
