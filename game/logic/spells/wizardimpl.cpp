/*
 * Builds and frees the state behind a wizard and turns elapsed world time into mana. A new body
 * fills its spell book at once from the character's talismans; a body made for loading stays empty
 * until perRead has its character and calls buildSpellBook. The list owns the spell handles and
 * the map only points at them, so adding and clearing must treat both together.
 */
#include "game/logic/spells/wizardimpl.hpp"

#include "game/logic/actors/talisman.hpp"
#include "game/logic/actors/talismanbank.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/helpers.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/spells/portmanteau.hpp"
#include "game/logic/spells/spell.hpp"
#include "game/logic/spells/wizard.hpp"
#include "game/logic/orders/wizardaistatemachine.hpp"

#include "game/data/classdata.hpp"
#include "game/data/dataparser.hpp"
#include "game/data/difficultymodifiers.hpp"
#include "game/data/generaldata.hpp"
#include "game/data/spelldata.hpp"
#include "game/data/spelldatastore.hpp"

#include <cmath>
#include <ostream>

namespace
{
// The book's room, taken at its first spell.
constexpr std::size_t SPELL_BOOK_RESERVE = 18;
} // namespace

// The character is dereferenced here, so it must not be null, although buildSpellBook tests for
// that. With a positive constraint the next summon time lies before world time 0, so
// aiConsiderCasting does not hold back the first summon.
VLLogWizardImpl::VLLogWizardImpl(VLLogWizard* pWizard, VLLogCharacterData* pCharacter)
    : mana_(static_cast<float>(pCharacter->maxMana())), pWizard_(pWizard), pCharacter_(pCharacter),
      nextSummonTime_(-VLPhysDataParser::instance().generalData().aiSummonTimeConstraint())
{
    buildSpellBook();
}

VLLogWizardImpl::VLLogWizardImpl(PerConstructor) {}

VLLogWizardImpl::~VLLogWizardImpl()
{
    clearSpellBook();
    deleteAIStateMachine();
}

// Adds to whatever the book already holds; call clearSpellBook first for a fresh one.
void VLLogWizardImpl::buildSpellBook()
{
    spells_.setPendingReserve(SPELL_BOOK_RESERVE);
    if (!pCharacter_ || !pCharacter_->hasPortmanteau())
        return;
    const VLLogPortmanteau& portmanteau = pCharacter_->portmanteau();
    for (std::size_t position = 0; position < VLLogPortmanteau::nBanks; ++position)
    {
        const VLLogTalismanBank& bank = portmanteau.talismanBank(position);
        for (std::size_t i = 0; i < bank.size(); ++i)
        {
            const VLLogTalisman& talisman = bank.at(i);
            if (talisman.isEmpty() || !talisman.hasSpell())
                continue;
            const std::string_view name(talisman.spellName().c_str(), talisman.spellName().length());
            // addSpell fills the map during this same pass, so talismans with the spells A, B, A
            // leave A, B in the book.
            if (!knowsSpell(name))
                addSpell(name);
        }
    }
}

void VLLogWizardImpl::clearSpellBook()
{
    while (!spells_.empty())
    {
        VLLogSpell* pSpell = spells_.back();
        spells_.pop_back();
        delete pSpell;
    }
    // The pointers in the map refer to deleted handles by now.
    spellMap_.clear();
}

void VLLogWizardImpl::addSpell(std::string_view name)
{
    VLLogSpell* pSpell = VLLogSpell::create(pWizard_, name);
    spells_.push_back(pSpell);
    // A handle without spell data has no index to be keyed by: it stays in the book, but
    // knowsSpell cannot find it.
    if (pSpell->spellData())
        spellMap_.emplace(pSpell->spellData()->index(), pSpell);
}

bool VLLogWizardImpl::knowsSpell(std::string_view name) const
{
    const VLPhysSpellData* pData = VLPhysSpellDataStore::instance().spellData(name);
    return pData && spellMap_.contains(pData->index());
}

float VLLogWizardImpl::difficultyFactor(const VLPhysDifficultyModifiers::Table& table) const
{
    const VLLogScenario& scenario = VLLogScenario::instance();
    const Disposition disposition = scenario.disposition(scenario.localRace(), pWizard_->race());
    const bool friendly = disposition == Disposition::ALLY || disposition == Disposition::PARTY_MEMBER ||
                          disposition == Disposition::SAME_RACE;
    const std::size_t row = static_cast<std::size_t>(scenario.gameData().difficulty_.value());
    // The column comes first: an ally at difficulty 2 reads table[0][2]. A row outside the table
    // falls back to row 0, and a negative difficulty would too, since it wraps to a huge size_t.
    return static_cast<float>(table[friendly ? 0 : 1][row < N_DIFFICULTY_LEVELS ? row : 0]);
}

float VLLogWizardImpl::scaleManaGain(float amount) const
{
    if (VLLogScenario::instance().gameData().gameType() != VLLogGameType::MULTIPLAYER_GAME)
        return amount;
    return amount * difficultyFactor(VLPhysDifficultyModifiers::instance().manaIncrement());
}

void VLLogWizardImpl::regenerateMana()
{
    const double now = worldTimeNow();
    // At 0.5 mana a second, one second earns 0.5 and the stamp stays; after three seconds the
    // whole 1.5 is given, fraction included, so moving the stamp loses nothing.
    const double amount = (now - regenerationStamp_) * pWizard_->physicalData().manaPerSecond();
    // Fractions wait for later calls.
    if (std::trunc(amount) <= 0.0)
        return;
    // A full pool moves the stamp on too, so it stores nothing up.
    if (pWizard_->manaRatio() < 1.0)
        pWizard_->giveManaToMasterWizard(static_cast<float>(amount));
    regenerationStamp_ = now;
}

void VLLogWizardImpl::deleteAIStateMachine()
{
    delete pAIStateMachine_;
    // Null again, so that a second call, or the destructor after one, deletes nothing twice.
    pAIStateMachine_ = nullptr;
}

std::ostream& operator<<(std::ostream& out, const VLLogWizardImpl& impl)
{
    const void* pAddress = &impl;
    out << "VLLogWizardImpl " << pAddress << " start" << std::endl;
    return out << "VLLogWizardImpl " << pAddress << " end" << std::endl;
}
