/*
 * Builds and persists colour pulses, and turns a set of them into a material plan for an entity.
 * Pulses handed to add() stay owned by the set; apply() gathers the entity's materials level by
 * level, queues one plan on its entity plan and then passes the same timing on to the links. The
 * read functions take the fields in the order the write functions put them, so the two must change
 * together.
 */
#include "world/colourpulsedata.hpp"

#include "persistence/persistence.hpp"
#include "render/materialvec.hpp"
#include "render/texmanager.hpp"
#include "world/entity.hpp"
#include "world/entityplan.hpp"
#include "world/impl/ownedpvector.hpp"
#include "world/materialplans.hpp"
#include "world/physicalobject.hpp"

#include <algorithm>

W4dColourPulseData::W4dColourPulseData(const string& textureName, const RenColour& first, const RenColour& second,
                                       const double& period)
    : first_(first), second_(second), period_(period)
{
    const string name = w4dTextureFileName(textureName);
    // With an empty file name no texture is created and texture_ stays as default-constructed.
    if (!name.empty())
        texture_ = RenTexManager::instance().createTexture(name);
}

W4dColourPulseData::~W4dColourPulseData() = default;

void perWrite(PerOstream& out, const W4dColourPulseData& data)
{
    out << data.texture_ << data.first_ << data.second_ << data.period_;
}

void perRead(PerIstream& in, W4dColourPulseData& data)
{
    in >> data.texture_ >> data.first_ >> data.second_ >> data.period_;
}

W4dMultiColourPulseData::W4dMultiColourPulseData(std::size_t expectedEntries, std::uint32_t lastLOD)
    : lastLOD_(lastLOD)
{
    entries_.setPendingReserve(expectedEntries);
}

W4dMultiColourPulseData::W4dMultiColourPulseData(PerConstructor constructor) : W4dAnimationData(constructor) {}

W4dMultiColourPulseData::~W4dMultiColourPulseData()
{
    w4dimpl::deleteAll(entries_);
}

void W4dMultiColourPulseData::add(W4dColourPulseData* pEntry)
{
    entries_.push_back(pEntry);
    // With periods 2.0 and 5.0 the length is 5.0. pEntry must not be null, as its period is read
    // here.
    length_ = std::max(length_, pEntry->period());
}

void W4dMultiColourPulseData::apply(W4dEntity* pEntity, const double& startTime, std::uint32_t repetitions,
                                    std::uint32_t animationId)
{
    if (pEntity->hasPhysicalObject())
    {
        const W4dPhysicalObject& object = *pEntity->physicalObject();
        // lastLOD_ is inclusive: 3 levels with lastLOD_ 1 give n = 2, levels 0 and 1. The sum is
        // taken in 64 bits so that the largest 32-bit lastLOD_ does not wrap to 0.
        const std::uint32_t n = std::min<std::uint64_t>(object.nLevels(), std::uint64_t(lastLOD_) + 1);
        ctl_vector<CtlCountedPtr<RenMaterialVec>> levels;
        levels.reserve(n);
        for (std::uint32_t level = 0; level < n; ++level)
            levels.push_back(object.materials(level));
        // The plan is handed bare pointers; the entries stay owned by this object.
        ctl_vector<const W4dColourPulseData*> pulses(entries_.begin(), entries_.end());
        if (n > 0)
            pEntity->entityPlan().materialPlan(W4dEntityPlan::MaterialPlanPtr(new W4dColourPulsePlan(pulses, levels)),
                                               startTime, repetitions, animationId);
    }
    applyToLinks(pEntity, startTime, repetitions, animationId);
}

void perWrite(PerOstream& out, const W4dMultiColourPulseData& data)
{
    data.writeBaseFields(out);
    w4dimpl::writeOwnedPVector(out, data.entries_);
    out << data.length_ << data.lastLOD_;
}

void perRead(PerIstream& in, W4dMultiColourPulseData& data)
{
    data.readBaseFields(in);
    w4dimpl::readOwnedPVector(in, data.entries_);
    in >> data.length_ >> data.lastLOD_;
}
