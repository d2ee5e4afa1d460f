#pragma once
// The body of a wizard (wizard.hpp): mana, the pending cost on the mana display, the spell book
// (the handles, owned, in the order added, and a map from spell index to handle), the cast link,
// the back pointer, the character (not owned: the cast of characters owns it), the AI state
// machine (owned; made at the first AI step), the AI state name, the next summon time and the
// regeneration stamp (world time).
//
// Saved under "VLLogWizardImpl" (see wizard.hpp); the pending cost, the book, the cast link and
// the AI state machine are not saved.

#include "game/data/difficultymodifiers.hpp"

#include "containers/pvector.hpp"
#include "containers/string.hpp"
#include "persistence/persistence.hpp"

#include <cstdint>
#include <iosfwd>
#include <map>
#include <string_view>

class VLLogCharacterData;
class VLLogSpell;
class VLLogWizard;
class VLLogWizardAIStateMachine;
class W4dEntity;

class VLLogWizardImpl
{
public:
    // Mana at the character's maximum, the next summon time minus the general data's
    // "ai_summon_time_constraint", the stamp -1.0; the book is built from the portmanteau.
    VLLogWizardImpl(VLLogWizard* pWizard, VLLogCharacterData* pCharacter);
    // Nothing set; the rest is read.
    explicit VLLogWizardImpl(PerConstructor);
    // Deletes every handle and the AI state machine.
    ~VLLogWizardImpl();
    VLLogWizardImpl(const VLLogWizardImpl&) = delete;
    VLLogWizardImpl& operator=(const VLLogWizardImpl&) = delete;

    // The book from the talismans of the three banks in position order, each spell once.
    void buildSpellBook();
    // Deletes every handle, the last first; empties the book and the map.
    void clearSpellBook();
    // A handle for the wizard appended; the map takes the index unless it holds it already.
    void addSpell(std::string_view name);
    // The store's entry for the name is in the map.
    bool knowsSpell(std::string_view name) const;

    // The table's modifier for the wizard's race, as a float: the "friend" column when the local
    // race holds it ALLY, PARTY_MEMBER or SAME_RACE, else "enemy"; the row the game's difficulty.
    float difficultyFactor(const VLPhysDifficultyModifiers::Table& table) const;
    // The gain in a MULTIPLAYER_GAME times "mana_increment", else unchanged.
    float scaleManaGain(float amount) const;
    // Losses are never scaled.
    float scaleManaLoss(float amount) const { return amount; }
    // Computer wizards: the mana earned since the stamp at the class's rate goes to the master
    // wizard once it reaches a whole point; the stamp moves on then (and with a full pool).
    void regenerateMana();

    void deleteAIStateMachine();

    static const char* perClassName() { return "VLLogWizardImpl"; }
    friend void perWrite(PerOstream& out, const VLLogWizardImpl& impl);
    // Builds the book again from the portmanteau once the character is read.
    friend void perRead(PerIstream& in, VLLogWizardImpl& impl);

    // "VLLogWizardImpl <address> start", "VLLogWizardImpl <address> end".
    friend std::ostream& operator<<(std::ostream& out, const VLLogWizardImpl& impl);

    float mana_ = 0.0f;
    std::int32_t pendingManaCost_ = 0;
    // Owned.
    ctl_pvector<VLLogSpell> spells_;
    // Not owning: a spell index is here exactly when its handle is in the book.
    std::map<std::int32_t, VLLogSpell*> spellMap_;
    W4dEntity* pCastLink_ = nullptr;
    VLLogWizard* pWizard_ = nullptr;
    VLLogCharacterData* pCharacter_ = nullptr;
    // Owned.
    VLLogWizardAIStateMachine* pAIStateMachine_ = nullptr;
    string aiStateName_;
    double nextSummonTime_ = 0.0;
    double regenerationStamp_ = -1.0;
};
