/*
 * Gives a wizard mana from a carried object, and converts that object to an inventory entry and
 * back. makeCharacterInventoryEntry stores the uses left; createObjectFor later builds a new
 * sprite with that count and has the actor pick it up. Sprite and entry take their object data
 * from the same store type, which must be present before a sprite is made from that data or either
 * is asked for it. The static functions convert between amounts of mana and numbers of sprites.
 */
#include "game/logic/actors/manasprite.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/spells/wizard.hpp"

#include "game/data/dataparser.hpp"
#include "game/data/generaldata.hpp"
#include "game/data/handheldobjectstore.hpp"

#include <cmath>
#include <ostream>

namespace
{
constexpr double neverDue = 9999999.0;

const VLPhysInventoryObjectData& spriteData()
{
    // Dereferenced without a test, so the type must be there. Both perRead functions check for it,
    // which keeps a loaded sprite or entry from reaching this line without one.
    return *VLPhysHandHeldObjectDataStore::instance().manaSprite();
}
} // namespace

VLLogManaSprite::VLLogManaSprite() : VLLogUseableInventoryObject(spriteData().shots()) {}

VLLogManaSprite::VLLogManaSprite(std::uint32_t worldId) : VLLogUseableInventoryObject(worldId, spriteData().shots())
{
}

// The WithUses wrapper separates this constructor from the one that takes a world id: both values
// are a std::uint32_t, and a plain number would be taken as the id.
VLLogManaSprite::VLLogManaSprite(WithUses uses) : VLLogUseableInventoryObject(uses.uses) {}

VLLogManaSprite* VLLogManaSprite::withUses(std::uint32_t uses)
{
    return new VLLogManaSprite(WithUses{uses});
}

VLLogManaSprite::VLLogManaSprite(PerConstructor) : VLLogUseableInventoryObject(PerConstructor{}) {}

VLLogManaSprite::~VLLogManaSprite()
{
    // Called here rather than left to a base destructor, so that any virtual call made on the way
    // still reaches this class's overrides.
    leaveOwner();
}

double VLLogManaSprite::update(const double&, std::uint32_t)
{
    return neverDue;
}

bool VLLogManaSprite::isCollectableBy(const VLLogActor& actor) const
{
    return actor.isWizard();
}

bool VLLogManaSprite::canBeGivenTo(const VLLogActor& actor) const
{
    return actor.isWizard();
}

VLLogCharacterInventoryEntry* VLLogManaSprite::makeCharacterInventoryEntry() const
{
    return new VLLogManaSpriteEntry(usesLeft());
}

const VLPhysInventoryObjectData& VLLogManaSprite::objectData() const
{
    return spriteData();
}

void VLLogManaSprite::applyTo(VLLogActor& target)
{
    // A target that is not a wizard is left unchanged. The maximum is not tested here; that test
    // is in canBeUsedOn.
    if (auto* pWizard = dynamic_cast<VLLogWizard*>(&target))
        pWizard->changeMana(static_cast<float>(manaPerSprite()));
}

bool VLLogManaSprite::canBeUsedOn(VLLogActor& target)
{
    const auto* pWizard = dynamic_cast<const VLLogWizard*>(&target);
    return pWizard && pWizard->mana() < pWizard->maxMana();
}

std::int32_t VLLogManaSprite::manaPerSprite()
{
    static const std::int32_t perSprite = VLPhysDataParser::instance().generalData().manaStoredInManaSprite();
    return perSprite;
}

float VLLogManaSprite::manaSpriteCount(std::int32_t amount)
{
    const std::int32_t perSprite = manaPerSprite();
    // With 100 mana per sprite, an amount of 250 gives 2.5. The test keeps a zero out of the
    // division.
    return perSprite > 0 ? static_cast<float>(amount) / static_cast<float>(perSprite) : 0.0f;
}

std::int32_t VLLogManaSprite::reentrySpriteCount(std::int32_t maxMana, float share, std::int32_t perSprite)
{
    if (perSprite <= 0)
        return 0;
    // Rounded up twice. For a maximum of 1000, a share of 0.25 and 150 per sprite, the mana is
    // 250, the quotient about 1.67 and the result 2 sprites.
    const double mana = std::ceil(static_cast<double>(maxMana) * static_cast<double>(share));
    const double count = std::ceil(mana / static_cast<double>(perSprite));
    // A negative product of maximum and share ends as 0 here, not as a negative count.
    return count > 0.0 ? static_cast<std::int32_t>(count) : 0;
}

void VLLogManaSprite::registerPersistence()
{
    Persistence::instance().registerClass<VLLogManaSprite>();
    Persistence::instance().registerClass<VLLogManaSpriteEntry>();
}

void perWrite(PerOstream& out, const VLLogManaSprite& sprite)
{
    out << static_cast<const VLLogUseableInventoryObject&>(sprite);
}

void perRead(PerIstream& in, VLLogManaSprite& sprite)
{
    in >> static_cast<VLLogUseableInventoryObject&>(sprite);
    if (!in.failed() && !VLPhysHandHeldObjectDataStore::instance().manaSprite())
        in.fail("a saved mana sprite, and the hand-held object data have no mana sprite type");
}

std::ostream& operator<<(std::ostream& out, const VLLogManaSprite&)
{
    return out << "VLLogManaSprite  start\nVLLogManaSprite  end\n";
}

VLLogManaSpriteEntry::VLLogManaSpriteEntry(std::uint32_t usesLeft) : usesLeft_(usesLeft) {}

VLLogManaSpriteEntry::VLLogManaSpriteEntry(PerConstructor) : VLLogCharacterInventoryEntry(PerConstructor{}) {}

const VLPhysInventoryObjectData& VLLogManaSpriteEntry::objectData() const
{
    return spriteData();
}

void VLLogManaSpriteEntry::createObjectFor(VLLogActor& actor, bool quiet) const
{
    VLLogManaSprite* pSprite = VLLogManaSprite::withUses(usesLeft_);
    // Set before pickUp, so the flag already holds while the pick-up runs.
    pSprite->setQuietPickUp(quiet);
    pSprite->pickUp(actor, false);
}

void perWrite(PerOstream& out, const VLLogManaSpriteEntry& entry)
{
    // The base part comes first and the uses second; perRead must take them in the same order.
    out << static_cast<const VLLogCharacterInventoryEntry&>(entry) << entry.usesLeft_;
}

void perRead(PerIstream& in, VLLogManaSpriteEntry& entry)
{
    in >> static_cast<VLLogCharacterInventoryEntry&>(entry) >> entry.usesLeft_;
    if (!in.failed() && !VLPhysHandHeldObjectDataStore::instance().manaSprite())
        in.fail("a saved mana sprite entry, and the hand-held object data have no mana sprite type");
}
