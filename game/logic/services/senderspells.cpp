#include "game/logic/services/senderspells.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/enchanteditem.hpp"
#include "game/logic/actors/immobileactor.hpp"
#include "game/logic/actors/inventory.hpp"
#include "game/logic/orders/spellcastbehaviour.hpp"
#include "game/logic/orders/spelltactics.hpp"
#include "game/logic/orders/spelltactictargeter.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/services/receivedmessage.hpp"
#include "game/logic/spells/spell.hpp"
#include "game/logic/spells/wizard.hpp"

#include "game/data/spelldata.hpp"
#include "game/data/spelldatastore.hpp"

#include <algorithm>

namespace
{
// A sub-spell's sub-spell counts too, this deep at the most (the data may name a cycle).
constexpr int deepestSubSpell = 8;

// The spell and its chain of sub-spells; true as soon as the test holds.
bool spellOrSubSpellPasses(const VLPhysSpellData* pSpell, const VLLogSpellTest& test)
{
    const VLPhysSpellDataStoreImpl& store = VLPhysSpellDataStoreImpl::instance();
    for (int depth = 0; pSpell && depth <= deepestSubSpell; ++depth)
    {
        if (test(*pSpell))
            return true;
        pSpell = pSpell->hasSubSpell() ? store.spellData(pSpell->subSpell().view()) : nullptr;
    }
    return false;
}

bool spellPasses(const VLLogSpell& spell, const VLLogSpellTest& test)
{
    return spellOrSubSpellPasses(spell.spellData(), test);
}

// Whether a live caster of the actor casts a spell that passes the test.
bool actorCanCast(const VLLogActor& actor, const VLLogSpellTest& test)
{
    if (actor.isDead())
        return false;
    if (const auto* pWizard = actor.isWizard() ? dynamic_cast<const VLLogWizard*>(&actor) : nullptr)
        for (const VLLogSpell* pSpell : pWizard->spellBook())
            if (pSpell && spellPasses(*pSpell, test))
                return true;
    for (std::size_t i = 0; i < actor.spellTacticCount(); ++i)
        if (spellPasses(actor.spellTactic(i).spell(), test))
            return true;
    for (const VLLogUseableInventoryObject* pObject : actor.inventory().useableObjects())
        if (const auto* pItem = dynamic_cast<const VLLogEnchantedItem*>(pObject); pItem && pItem->spell())
            if (spellPasses(*pItem->spell(), test))
                return true;
    if (const auto* pBuilding = actor.isImmobile() ? dynamic_cast<const VLLogImmobileActor*>(&actor) : nullptr;
        pBuilding && pBuilding->hasBehaviour())
        if (const auto* pCasting = dynamic_cast<const VLLogISpellCastBehaviour*>(&pBuilding->behaviour());
            pCasting && pCasting->tactic())
            return spellPasses(pCasting->tactic()->spell(), test);
    return false;
}
} // namespace

bool vlLogSenderCanCast(const VLLogReceivedMessage& message, const VLLogSpellTest& test)
{
    if (message.senderIsHost())
    {
        const VLPhysSpellDataStoreImpl& store = VLPhysSpellDataStoreImpl::instance();
        for (std::size_t i = 0; i < store.nSpells(); ++i)
            if (const VLPhysSpellData* pSpell = store.spellData(i); pSpell && test(*pSpell))
                return true;
        return false;
    }
    const VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    for (std::int32_t race = 1; race <= 8; ++race)
    {
        if (!message.senderDrivesRace(race))
            continue;
        for (const VLLogActor* pActor : scenario.raceActors(race))
            if (pActor && actorCanCast(*pActor, test))
                return true;
    }
    return false;
}

bool vlLogSenderCanCastClass(const VLLogReceivedMessage& message, std::int32_t spellClass)
{
    return vlLogSenderCanCast(message, [spellClass](const VLPhysSpellData& spell)
                              { return static_cast<std::int32_t>(spell.spellClass()) == spellClass; });
}

std::int32_t vlLogLargestHealOfSender(const VLLogReceivedMessage& message)
{
    std::int32_t largest = 0;
    vlLogSenderCanCast(message,
                       [&largest](const VLPhysSpellData& spell)
                       {
                           largest = std::max(largest, spell.healValue());
                           return false;
                       });
    return largest;
}
