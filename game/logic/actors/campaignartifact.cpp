/*
 * Ties a campaign artifact in the world to its entry in a character's inventory. The object makes
 * an entry from its data, and the entry can later create a new object and have an actor pick it
 * up. Both point to the same kind of shared data in the hand-held object store, and both are saved
 * with the type's name, which is looked up again on reading.
 */
#include "game/logic/actors/campaignartifact.hpp"

#include "game/logic/actors/actor.hpp"

#include "game/data/handheldobjectstore.hpp"

#include <ostream>
#include <string>

namespace
{
const VLPhysCampaignArtifactData& artifactOf(std::string_view typeName)
{
    // The store's lookup can give null, as readArtifact allows for, so the name must be one the
    // store knows.
    return *VLPhysHandHeldObjectDataStore::instance().campaignArtifact(typeName);
}

// The artifact of the saved name; null, and the stream failed, for a name the store lacks.
const VLPhysCampaignArtifactData* readArtifact(PerIstream& in)
{
    const std::string name = vlLogReadRawTypeName(in);
    if (in.failed())
        return nullptr;
    const VLPhysCampaignArtifactData* pData = VLPhysHandHeldObjectDataStore::instance().campaignArtifact(name);
    // Failing the stream reports the unknown name at once, and the caller stores the null.
    if (!pData)
        in.fail("a saved campaign artifact type \"" + name + "\" is not in the hand-held object data");
    return pData;
}
} // namespace

VLLogCampaignArtifact::VLLogCampaignArtifact(std::string_view typeName) : pArtifactData_(&artifactOf(typeName)) {}

VLLogCampaignArtifact::VLLogCampaignArtifact(std::uint32_t worldId, std::string_view typeName)
    : VLLogNonUseableInventoryObject(worldId), pArtifactData_(&artifactOf(typeName))
{
}

VLLogCampaignArtifact::VLLogCampaignArtifact(const VLPhysCampaignArtifactData& data) : pArtifactData_(&data) {}

// Leaves the artifact data to perRead; objectData must not be called before that.
VLLogCampaignArtifact::VLLogCampaignArtifact(PerConstructor) : VLLogNonUseableInventoryObject(PerConstructor{}) {}

VLLogCampaignArtifact::~VLLogCampaignArtifact()
{
    leaveOwner();
}

VLLogCharacterInventoryEntry* VLLogCampaignArtifact::makeCharacterInventoryEntry() const
{
    // The entry gets the data, not this object, so it does not depend on the object living on. The
    // caller receives a new entry.
    return new VLLogCampaignArtifactEntry(*pArtifactData_);
}

const VLPhysInventoryObjectData& VLLogCampaignArtifact::objectData() const
{
    return *pArtifactData_;
}

void VLLogCampaignArtifact::registerPersistence()
{
    Persistence::instance().registerClass<VLLogCampaignArtifact>();
    Persistence::instance().registerClass<VLLogCampaignArtifactEntry>();
}

void perWrite(PerOstream& out, const VLLogCampaignArtifact& object)
{
    out << static_cast<const VLLogNonUseableInventoryObject&>(object);
    // The name is written rather than the pointer, since the data belongs to the store. perRead
    // must take the parts in this order.
    vlLogWriteRawTypeName(out, object.pArtifactData_->name());
}

void perRead(PerIstream& in, VLLogCampaignArtifact& object)
{
    in >> static_cast<VLLogNonUseableInventoryObject&>(object);
    if (!in.failed())
        object.pArtifactData_ = readArtifact(in);
}

std::ostream& operator<<(std::ostream& out, const VLLogCampaignArtifact& object)
{
    const void* pAddress = &object;
    return out << "VLLogCampaignArtifact " << pAddress << " start\n"
               << "VLLogCampaignArtifact " << pAddress << " end\n";
}

VLLogCampaignArtifactEntry::VLLogCampaignArtifactEntry(const VLPhysCampaignArtifactData& data)
    : pArtifactData_(&data)
{
}

VLLogCampaignArtifactEntry::VLLogCampaignArtifactEntry(PerConstructor)
    : VLLogCharacterInventoryEntry(PerConstructor{})
{
}

const VLPhysInventoryObjectData& VLLogCampaignArtifactEntry::objectData() const
{
    return *pArtifactData_;
}

void VLLogCampaignArtifactEntry::createObjectFor(VLLogActor& actor, bool quiet) const
{
    auto* pObject = new VLLogCampaignArtifact(*pArtifactData_);
    // Set before pickUp, so that the setting is already in place when the actor takes the object.
    pObject->setQuietPickUp(quiet);
    pObject->pickUp(actor, false);
}

void perWrite(PerOstream& out, const VLLogCampaignArtifactEntry& entry)
{
    out << static_cast<const VLLogCharacterInventoryEntry&>(entry);
    vlLogWriteRawTypeName(out, entry.pArtifactData_->name());
}

void perRead(PerIstream& in, VLLogCampaignArtifactEntry& entry)
{
    in >> static_cast<VLLogCharacterInventoryEntry&>(entry);
    // After a failed base part the name is not read, and the pointer keeps its earlier value.
    if (!in.failed())
        entry.pArtifactData_ = readArtifact(in);
}
