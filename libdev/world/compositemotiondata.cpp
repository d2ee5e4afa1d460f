/*
 * Queues stored motion plans on the links of an entity, matching entries to links by pooled name.
 * The constructor takes the length from the plans, while perRead restores it from the stream. Link
 * names are read back through the manager's name set, so the manager must be available before
 * reading.
 */
#include "world/compositemotiondata.hpp"

#include "persistence/intrusivecountedptr.hpp"
#include "persistence/persistence.hpp"
#include "persistence/vector.hpp"
#include "utility/stringset.hpp"
#include "world/entity.hpp"
#include "world/entityplan.hpp"
#include "world/manager.hpp"

void perWrite(PerOstream& out, const W4dCompositeMotionDataLinkEntry& entry)
{
    UtlStringSet::writePooledString(out, entry.linkName_);
    out << entry.plan_;
}

void perRead(PerIstream& in, W4dCompositeMotionDataLinkEntry& entry)
{
    W4dManager::instance().nameSet().readPooledString(in, entry.linkName_);
    in >> entry.plan_;
}

W4dCompositeMotionData::W4dCompositeMotionData(const Entries& entries) : entries_(entries)
{
    // Null plans are skipped: durations 1.5, none and 4.0 give 4.0, and no plans at all leave 0.0.
    for (const W4dCompositeMotionDataLinkEntry& entry : entries_)
        if (entry.plan().get() && entry.plan()->duration() > length_)
            length_ = entry.plan()->duration();
}

W4dCompositeMotionData::W4dCompositeMotionData(PerConstructor constructor) : W4dAnimationData(constructor) {}

W4dCompositeMotionData::~W4dCompositeMotionData() = default;

void W4dCompositeMotionData::apply(W4dEntity* pEntity, const double& startTime, std::uint32_t repetitions,
                                   std::uint32_t animationId)
{
    for (const W4dCompositeMotionDataLinkEntry& entry : entries_)
    {
        W4dEntity* pLink = nullptr;
        // An entry without a plan, or whose link this entity lacks, is passed over and the rest
        // still apply.
        if (entry.plan().get() && pEntity->findLinkByPooledName(entry.linkName(), &pLink))
            pLink->entityPlan().motionPlan(entry.plan(), startTime, repetitions, animationId);
    }
}

void perWrite(PerOstream& out, const W4dCompositeMotionData& data)
{
    out << static_cast<const W4dAnimationData&>(data);
    out << data.length_ << data.entries_;
}

void perRead(PerIstream& in, W4dCompositeMotionData& data)
{
    in >> static_cast<W4dAnimationData&>(data);
    in >> data.length_ >> data.entries_;
}
