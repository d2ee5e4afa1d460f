/*
 * Lets an inventory object cast the spell its type data names, with that data also deciding who
 * may be struck and how many times a use repeats the cast. Gaining an owner binds a spell object
 * to a caster; canBeUsedOn then tells whether a use would find a target, and applyTo does the
 * casting. Both work through the item's named spell tactic where the tactics table has it, sharing
 * one target list, and otherwise by the kind of target the spell takes. Until a spell is bound the
 * test answers false and a use does nothing. Saving keeps the type by name and not the spell, so a
 * loaded item needs its spell bound again.
 */
#include "game/logic/actors/enchanteditem.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/corpse.hpp"
#include "game/logic/orders/spelltactics.hpp"
#include "game/logic/scenario/controller.hpp"
#include "game/logic/scenario/enumerations.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/localactorstracker.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/worldobjectsstore.hpp"
#include "game/logic/spells/spell.hpp"

#include "base/usererror.hpp"
#include "game/data/dataparser.hpp"
#include "game/data/handheldobjectstore.hpp"
#include "game/data/spelldata.hpp"
#include "game/data/weapondata.hpp"
#include "maths/circle2d.hpp"
#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "terrain/levelingame.hpp"

#include <algorithm>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace
{
// Bounds the search in castAtRandomPlace, which would otherwise never end where no point in the
// circle can take the spell.
constexpr int randomPlaceTries = 49;
constexpr std::size_t tacticTargetsReserved = 20;

// The store's answer is dereferenced unchecked, so the name must be one the store holds. Names
// from a saved stream go through readItem instead, which tests for null.
const VLPhysEnchantedItemData& itemOf(std::string_view typeName)
{
    return *VLPhysHandHeldObjectDataStore::instance().enchantedItem(typeName);
}

// The item of the saved name; null, and the stream failed, for a name the store lacks.
const VLPhysEnchantedItemData* readItem(PerIstream& in)
{
    const std::string name = vlLogReadRawTypeName(in);
    // Leaves before the look-up, so a broken read is not reported a second time as an unknown item
    // type.
    if (in.failed())
        return nullptr;
    const VLPhysEnchantedItemData* pData = VLPhysHandHeldObjectDataStore::instance().enchantedItem(name);
    if (!pData)
        in.fail("a saved enchanted item type \"" + name + "\" is not in the hand-held object data");
    return pData;
}

// The view points into the text's own storage, so it holds only while that string lives unchanged.
std::string_view nameOf(const string& text)
{
    return std::string_view(text.c_str(), text.length());
}

MexPoint3d positionOf(const VLLogActor& actor)
{
    MexPoint3d position;
    actor.position(&position);
    return position;
}

MexPoint2d position2dOf(const VLLogActor& actor)
{
    MexPoint2d position;
    actor.position2d(&position);
    return position;
}

// One WARNING per item type and run.
void warnMissingTactic(const VLPhysEnchantedItemData& data)
{
    static std::set<std::string> warned;
    // The insert reports false for a name already in the set, which is what limits the warning to
    // the first item of a type.
    if (!warned.insert(std::string(nameOf(data.name()))).second)
        return;
    BaseUserError& errors = BaseUserError::instance();
    errors.setErrorType(BaseUserError::WARNING);
    errors.stream() << "The enchanted item '" << data.name() << "' names the spell tactic '"
                    << data.associatedSpellTactic()
                    << "', which the tactics file does not define; computer wizards do not use it" << std::endl;
}

// Height 0 stands in when no level is loaded.
float terrainHeightAt(float x, float y)
{
    const LevelInGame* pLevel = VLLogScenario::instance().gameData().level();
    return pLevel ? pLevel->terrainHeight(x, y) : 0.0f;
}
} // namespace

VLLogEnchantedItem::VLLogEnchantedItem(std::string_view typeName)
    : VLLogUseableInventoryObject(itemOf(typeName).shots()), pItemData_(&itemOf(typeName))
{
    setUpTactic();
}

VLLogEnchantedItem::VLLogEnchantedItem(std::uint32_t worldId, std::string_view typeName)
    : VLLogUseableInventoryObject(worldId, itemOf(typeName).shots()), pItemData_(&itemOf(typeName))
{
    setUpTactic();
}

VLLogEnchantedItem::VLLogEnchantedItem(const VLPhysEnchantedItemData& data, std::uint32_t uses)
    : VLLogUseableInventoryObject(uses), pItemData_(&data)
{
    setUpTactic();
}

// Leaves the item without its type; perRead supplies that and then calls setUpTactic.
VLLogEnchantedItem::VLLogEnchantedItem(PerConstructor) : VLLogUseableInventoryObject(PerConstructor{}) {}

VLLogEnchantedItem::~VLLogEnchantedItem()
{
    leaveOwner();
}

// Gives a target list to an item whose type names a tactic, even one the table lacks. So whenever
// tactic() returns non-null the list exists, which canBeUsedOn and applyTo rely on when they
// dereference it. Any bound spell is dropped too, so binding has to come after this.
void VLLogEnchantedItem::setUpTactic()
{
    pTargets_.reset();
    pSpell_.reset();
    if (!pItemData_->hasAssociatedSpellTactic())
        return;
    if (!tactic())
        warnMissingTactic(*pItemData_);
    pTargets_ = std::make_unique<VLLogSpellTacticTargetingResults>();
    pTargets_->reserve(tacticTargetsReserved);
}

// Looked up by name at each call rather than kept, with null meaning either that the type names no
// tactic or that the table lacks it.
VLLogSpellTacticI* VLLogEnchantedItem::tactic() const
{
    if (!pItemData_ || !pItemData_->hasAssociatedSpellTactic())
        return nullptr;
    return VLLogSpellTactics::instance().find(pItemData_->associatedSpellTactic());
}

void VLLogEnchantedItem::onPickedUp(VLLogActor& actor)
{
    VLLogUseableInventoryObject::onPickedUp(actor);
    bindSpell(actor);
}

// The caster follows from the holder, so a spell bound for the previous owner cannot be kept.
void VLLogEnchantedItem::ownerChanged(VLLogActor& newOwner)
{
    bindSpell(newOwner);
}

// A wizard casts for itself. Any other holder borrows the wizard of its race's controller, so a
// creature carrying the item casts in that wizard's name. When the race has no controller, or the
// controller no wizard, the spell is made casterless and is given only the holder's race.
void VLLogEnchantedItem::bindSpell(VLLogActor& holder)
{
    VLLogActor* pCaster = nullptr;
    if (holder.isWizard())
        pCaster = &holder;
    else
    {
        VLLogScenario& scenario = VLLogScenario::instance();
        const std::int32_t race = static_cast<std::int32_t>(holder.race());
        if (scenario.raceHasController(race) && scenario.raceController(race).hasWizard())
            pCaster = scenario.raceController(race).wizard();
    }
    // Emptied first so that the old spell is gone before the new one is made; the reset below
    // evaluates its argument first, and alone would leave both alive for a moment.
    pSpell_.reset();
    const std::string_view name = nameOf(pItemData_->associatedSpellName());
    pSpell_.reset(pCaster ? VLLogSpell::create(pCaster, name, VLLogCastMode::FREE_ITEM)
                          : VLLogSpell::createCasterless(name, holder.race()));
}

void VLLogEnchantedItem::rebindSpell(VLLogActor& wizard)
{
    pSpell_.reset();
    pSpell_.reset(VLLogSpell::create(&wizard, nameOf(pItemData_->associatedSpellName()), VLLogCastMode::FREE_ITEM));
}

// The wizard passed in becomes the caster directly, without the look-up by race that bindSpell
// does.
void VLLogEnchantedItem::restoreAfterLoad(VLLogActor& wizard)
{
    rebindSpell(wizard);
}

// The entry takes the type and the uses still left, so an item with 2 uses left comes back through
// createObjectFor with 2, not with the type's full number of shots.
VLLogCharacterInventoryEntry* VLLogEnchantedItem::makeCharacterInventoryEntry() const
{
    return new VLLogEnchantedItemEntry(*pItemData_, usesLeft());
}

const VLPhysInventoryObjectData& VLLogEnchantedItem::objectData() const
{
    return *pItemData_;
}

// Tolerates an item without type data, which a failed read leaves behind, and a type without spell
// data; both count as not summoning.
bool VLLogEnchantedItem::isSummoningItem() const
{
    const VLPhysSpellData* pSpellData = pItemData_ ? pItemData_->associatedSpell() : nullptr;
    return pSpellData && pSpellData->hasSummons();
}

// Judged from the owner's side, by the race of the other actor. A type with neither filter accepts
// everyone.
bool VLLogEnchantedItem::accepts(const VLLogActor& owner, const VLLogActor& actor) const
{
    switch (pItemData_->actorDispositionFilter())
    {
    case VLPhysEnchantedItemData::FRIENDLIES:
        return owner.isFriendlyTo(actor.race());
    case VLPhysEnchantedItemData::HOSTILES:
        return owner.isHostileTo(actor.race());
    default:
        return true;
    }
}

// A projectile aimed at a place reaches as far as its weapon does. Other spells, and a projectile
// whose weapon the data lack, use the spell's own range. The type must have spell data;
// canBeUsedOn checks this before it gets here.
float VLLogEnchantedItem::effectiveRange() const
{
    const VLPhysSpellData& spellData = *pItemData_->associatedSpell();
    if (spellData.isTargetedAtLocation() && spellData.firesProjectile())
        if (const VLPhysWeaponData* pWeapon = VLPhysDataParser::instance().weaponData(nameOf(spellData.weaponName())))
            return pWeapon->range();
    return spellData.rangeIfNonProjectile();
}

bool VLLogEnchantedItem::hasActorInRange(const VLLogActor& owner) const
{
    // The owner is always in reach of itself, so no search is needed.
    if (pItemData_->affectsOwner())
        return true;
    if (!pItemData_->affectsNonOwnerActors())
        return false;
    VLLogILocalActorsTracker tracker(0, position2dOf(owner), effectiveRange(), 0);
    for (const VLLogActorDistance& entry : tracker.actors())
        if (&entry.actor() != &owner && accepts(owner, entry.actor()))
            return true;
    return false;
}

bool VLLogEnchantedItem::hasCorpseInRange(const VLLogActor& owner) const
{
    const float range = effectiveRange();
    const MexPoint3d at = positionOf(owner);
    // Compares squared distances, which spares a root: with range 10, a corpse 6 across and 8
    // along gives 36 + 64 = 100 and still counts.
    for (const VLLogCorpse* pCorpse : VLLogScenario::instance().worldObjectsStore().objects())
        if (pCorpse->actorType() != VLLogActor::WIZARD &&
            pCorpse->position().sqrEuclideanDistance(at) <= range * range)
            return true;
    return false;
}

bool VLLogEnchantedItem::canBeUsedOn(VLLogActor& target)
{
    // In a single player game a computer wizard whose race is in the local player's party is
    // refused, whatever the item could do.
    VLLogScenario& scenario = VLLogScenario::instance();
    if (scenario.gameData().gameType() == VLLogGameType::SINGLE_PLAYER_GAME && target.isAIWizard() &&
        scenario.hasLocalRace() &&
        scenario.disposition(static_cast<std::int32_t>(target.race()), scenario.localRace()) ==
            Disposition::PARTY_MEMBER)
        return false;
    if (!target.isWizard() || !pSpell_ || !pItemData_->associatedSpell())
        return false;
    // A tactic the table lacks: the item stays, but no computer wizard's test finds it usable.
    if (pItemData_->hasAssociatedSpellTactic() && !tactic())
        return false;
    if (VLLogSpellTacticI* pTactic = tactic())
    {
        // The results stay in the list after the test, and an applyTo that follows casts at them
        // without searching again. Clearing first keeps targets of an earlier test out.
        pTargets_->clear();
        pSpell_->findTargets(target, *pTactic, *pTargets_);
        return !pTargets_->empty();
    }
    const VLPhysSpellData& spellData = *pItemData_->associatedSpell();
    // An item that affects neither its owner nor others is cast at a random place, so it needs
    // nobody in range.
    if (spellData.isTargetedAtLocation())
        return (!pItemData_->affectsOwner() && !pItemData_->affectsNonOwnerActors()) || hasActorInRange(target);
    if (spellData.isTargetedAtActor())
        return hasActorInRange(target);
    if (spellData.isTargetedAtCorpse())
        return hasCorpseInRange(target);
    return false;
}

// With a tactic the whole use is handed to the targeting results, and the spell's target kind is
// not looked at. A type naming a tactic the table lacks takes the plain way below.
void VLLogEnchantedItem::applyTo(VLLogActor& target)
{
    if (!pSpell_ || !pItemData_->associatedSpell())
        return;
    if (VLLogSpellTacticI* pTactic = tactic())
    {
        // Searches only when no test has left results, as when applyTo is called on its own.
        if (pTargets_->empty())
            pSpell_->findTargets(target, *pTactic, *pTargets_);
        if (!pTargets_->empty())
        {
            // A negative repetition count is raised to 0 first, because converting -1 to the
            // unsigned size would ask for an enormous number of casts.
            castAtBestTargetingResults(*pSpell_, *pTargets_,
                                       static_cast<std::size_t>(std::max(pItemData_->nCastRepetitions(), 0)));
            // Emptied so that the next use looks for targets afresh instead of casting at these
            // again.
            pTargets_->clear();
        }
        return;
    }
    const VLPhysSpellData& spellData = *pItemData_->associatedSpell();
    // Targets are chosen anew in each round, so 3 repetitions at random places may strike three
    // different spots. A count of 0 or less casts nothing.
    for (std::int32_t i = 0; i < pItemData_->nCastRepetitions(); ++i)
    {
        if (spellData.isTargetedAtLocation())
        {
            if (!pItemData_->affectsOwner() && !pItemData_->affectsNonOwnerActors())
                castAtRandomPlace(target);
            else
                castAtActors(target);
        }
        else if (spellData.isTargetedAtActor())
            castAtActors(target);
        else if (spellData.isTargetedAtCorpse())
            castAtCorpses(target);
    }
}

// Casts once, at the first random point the spell accepts. If every try is turned down, nothing is
// cast and the caller is not told.
void VLLogEnchantedItem::castAtRandomPlace(const VLLogActor& owner)
{
    const MexCircle2d circle(position2dOf(owner), pSpell_->range());
    for (int i = 0; i < randomPlaceTries; ++i)
    {
        MexPoint2d point;
        circle.randomPoint(point);
        // Cast where it was tested: on the ground there, not under it.
        const MexPoint3d at(point.x(), point.y(), terrainHeightAt(point.x(), point.y()));
        if (pSpell_->canCastAtLocation(at))
        {
            pSpell_->castAtLocation(at);
            return;
        }
    }
}

void VLLogEnchantedItem::castAtActors(VLLogActor& owner)
{
    // The owner is served apart from the search, which leaves it out, so it is struck once a round
    // and the disposition filter does not apply to it.
    if (pItemData_->affectsOwner())
        pSpell_->cast(&owner);
    if (!pItemData_->affectsNonOwnerActors())
        return;
    VLLogILocalActorsTracker tracker(0, position2dOf(owner), pSpell_->range(), 0);
    std::vector<VLLogActor*> targets;
    for (const VLLogActorDistance& entry : tracker.actors())
        if (&entry.actor() != &owner && accepts(owner, entry.actor()))
        {
            targets.push_back(&entry.actor());
            // Stopping at the first accepted entry gives the nearest actor only as long as the
            // tracker lists actors by rising distance.
            if (pItemData_->targetingPattern() == VLPhysEnchantedItemData::AFFECT_NEAREST_IN_RANGE)
                break;
        }
    // Casts may change the tracker's list; the targets were taken before.
    for (VLLogActor* pActor : targets)
        pSpell_->cast(pActor);
}

void VLLogEnchantedItem::castAtCorpses(const VLLogActor& owner)
{
    const float range = pItemData_->associatedSpell()->rangeIfNonProjectile();
    const MexPoint3d at = positionOf(owner);
    const auto& corpses = VLLogScenario::instance().worldObjectsStore().objects();
    if (pItemData_->targetingPattern() == VLPhysEnchantedItemData::AFFECT_NEAREST_IN_RANGE)
    {
        VLLogCorpse* pNearest = nullptr;
        // A squared distance like those compared with it, so a corpse 10000 or more away is never
        // picked. The strict comparison keeps the first of equally near corpses.
        float nearest = 100000000.0f;
        for (VLLogCorpse* pCorpse : corpses)
        {
            const float distance = pCorpse->position().sqrEuclideanDistance(at);
            if (distance < nearest)
            {
                nearest = distance;
                pNearest = pCorpse;
            }
        }
        if (pNearest && range * range >= nearest)
            pSpell_->castAtCorpse(pNearest);
        return;
    }
    // Gathered before any cast, since a cast that takes a corpse out of the store would upset a
    // loop still walking it.
    std::vector<VLLogCorpse*> targets;
    for (VLLogCorpse* pCorpse : corpses)
        if (pCorpse->position().sqrEuclideanDistance(at) < range * range)
            targets.push_back(pCorpse);
    for (VLLogCorpse* pCorpse : targets)
        pSpell_->castAtCorpse(pCorpse);
}

void VLLogEnchantedItem::registerPersistence()
{
    Persistence::instance().registerClass<VLLogEnchantedItem>();
    Persistence::instance().registerClass<VLLogEnchantedItemEntry>();
}

// Writes the type's name, not its address, so that a later run can find the type in its own store.
// The order must match perRead.
void perWrite(PerOstream& out, const VLLogEnchantedItem& item)
{
    out << static_cast<const VLLogUseableInventoryObject&>(item);
    vlLogWriteRawTypeName(out, item.pItemData_->name());
}

void perRead(PerIstream& in, VLLogEnchantedItem& item)
{
    in >> static_cast<VLLogUseableInventoryObject&>(item);
    if (in.failed())
        return;
    // An unknown name leaves the type null and the stream failed, and setUpTactic is skipped
    // because it dereferences the type.
    item.pItemData_ = readItem(in);
    if (item.pItemData_)
        item.setUpTactic();
}

std::ostream& operator<<(std::ostream& out, const VLLogEnchantedItem&)
{
    return out << "VLLogEnchantedItem  start\nVLLogEnchantedItem  end\n";
}

VLLogEnchantedItemEntry::VLLogEnchantedItemEntry(const VLPhysEnchantedItemData& data, std::uint32_t usesLeft)
    : pItemData_(&data), usesLeft_(usesLeft)
{
}

VLLogEnchantedItemEntry::VLLogEnchantedItemEntry(PerConstructor) : VLLogCharacterInventoryEntry(PerConstructor{}) {}

const VLPhysInventoryObjectData& VLLogEnchantedItemEntry::objectData() const
{
    return *pItemData_;
}

// Turns the entry back into a real item for the actor. The quiet flag is set before pickUp so that
// it already holds while the pick-up runs.
void VLLogEnchantedItemEntry::createObjectFor(VLLogActor& actor, bool quiet) const
{
    auto* pItem = new VLLogEnchantedItem(*pItemData_, usesLeft_);
    pItem->setQuietPickUp(quiet);
    pItem->pickUp(actor, false);
}

void perWrite(PerOstream& out, const VLLogEnchantedItemEntry& entry)
{
    out << static_cast<const VLLogCharacterInventoryEntry&>(entry);
    vlLogWriteRawTypeName(out, entry.pItemData_->name());
    out << entry.usesLeft_;
}

void perRead(PerIstream& in, VLLogEnchantedItemEntry& entry)
{
    in >> static_cast<VLLogCharacterInventoryEntry&>(entry);
    if (!in.failed())
        entry.pItemData_ = readItem(in);
    in >> entry.usesLeft_;
}
