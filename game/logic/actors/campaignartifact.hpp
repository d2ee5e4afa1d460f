#pragma once
// VLLogCampaignArtifact: a keepsake of "data/handheld.dat", a non-usable inventory object with no
// effect of its own. VLLogCampaignArtifactEntry keeps it between battles.
//
// Both are saved with the type's name in raw mode (a 4-byte length, the characters) after their
// base. A name the data store lacks fails the read.

#include "game/logic/actors/characterinventoryentry.hpp"
#include "game/logic/actors/inventoryobject.hpp"

#include <cstdint>
#include <iosfwd>
#include <string_view>

class VLPhysCampaignArtifactData;

class VLLogCampaignArtifact : public VLLogNonUseableInventoryObject
{
public:
    using PerBase = VLLogNonUseableInventoryObject;

    // The type must be an artifact of the data store.
    explicit VLLogCampaignArtifact(std::string_view typeName);
    VLLogCampaignArtifact(std::uint32_t worldId, std::string_view typeName);
    explicit VLLogCampaignArtifact(const VLPhysCampaignArtifactData& data);
    explicit VLLogCampaignArtifact(PerConstructor);
    ~VLLogCampaignArtifact() override;

    VLLogHandHeldObjectType objectType() const override { return CAMPAIGN_ARTIFACT; }
    VLLogCharacterInventoryEntry* makeCharacterInventoryEntry() const override;
    const VLPhysInventoryObjectData& objectData() const override;
    bool hasObjectData() const override { return pArtifactData_ != nullptr; }

    // This class and its entry's.
    static void registerPersistence();

    static const char* perClassName() { return "VLLogCampaignArtifact"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogCampaignArtifact& object);
    friend void perRead(PerIstream& in, VLLogCampaignArtifact& object);
    friend std::ostream& operator<<(std::ostream& out, const VLLogCampaignArtifact& object);

private:
    const VLPhysCampaignArtifactData* pArtifactData_ = nullptr;
};

class VLLogCampaignArtifactEntry : public VLLogCharacterInventoryEntry
{
public:
    using PerBase = VLLogCharacterInventoryEntry;

    explicit VLLogCampaignArtifactEntry(const VLPhysCampaignArtifactData& data);
    explicit VLLogCampaignArtifactEntry(PerConstructor);

    VLLogHandHeldObjectType objectType() const override { return CAMPAIGN_ARTIFACT; }
    const VLPhysInventoryObjectData& objectData() const override;
    void createObjectFor(VLLogActor& actor, bool quiet) const override;

    static const char* perClassName() { return "VLLogCampaignArtifactEntry"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogCampaignArtifactEntry& entry);
    friend void perRead(PerIstream& in, VLLogCampaignArtifactEntry& entry);

private:
    const VLPhysCampaignArtifactData* pArtifactData_ = nullptr;
};
