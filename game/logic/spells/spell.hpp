#pragma once
// VLLogSpell: the handle through which anything casts a spell: wizards keep one per spell of
// their book, the AI's tactics, immobile spell-casters, enchanted items and races hold others.
// It holds a counted pointer to the spell's implementation (ispellimpl.hpp) and forwards to it;
// the cast tests and cast steps come with the spell casting.
//
// The handle is not saved and not copied; its owner deletes it. Destroying it tells its deletion
// observer first, then deletes the implementation's projectile weapon (even when other counted
// pointers keep the implementation alive), then drops its pointer. Main thread only.

#include "game/logic/spells/ispellctdptr.hpp"
#include "game/logic/spells/ispellimpl.hpp"

#include "game/data/race.hpp"
#include "game/logic/scenario/enumerations.hpp"

#include "containers/countedptr.hpp"
#include "containers/string.hpp"
#include "containers/vector.hpp"

#include <cstdint>
#include <iosfwd>
#include <string_view>

class MexPoint3d;
class VLLogActor;
class VLLogCorpse;
class VLLogImpactEffector;
class VLLogSpellObserver;
class VLLogSpellTacticI;
class VLLogSpellTacticTargetingResultI;
class VLPhysSpellData;

class VLLogSpell
{
public:
    // A spell of the caster: WIZARD_PAYS for a wizard's own spells, FREE_ITEM or FREE_ABILITY for
    // casters that cast for free. The caster is not null.
    static VLLogSpell* create(VLLogActor* pCaster, std::string_view name,
                              VLLogCastMode mode = VLLogCastMode::WIZARD_PAYS);
    // A casterless spell of race 0, a remote copy or not.
    static VLLogSpell* createCasterless(std::string_view name, bool remoteCopy);
    // A casterless spell for the race.
    static VLLogSpell* createCasterless(std::string_view name, VLPhysRace race);

    explicit VLLogSpell(VLLogISpellImpl* pImpl);
    virtual ~VLLogSpell();
    VLLogSpell(const VLLogSpell&) = delete;
    VLLogSpell& operator=(const VLLogSpell&) = delete;

    const string& name() const;
    // Null when the spell store lacks the name.
    const VLPhysSpellData* spellData() const;
    // The spell's index in the store; -1 without data.
    std::int32_t index() const;
    // The mana cost for this caster: the data's "Cost", or what a caster wizard's portmanteau
    // asks.
    std::int32_t cost() const;
    bool hasCaster() const;
    VLLogActor* caster() const;
    bool casterIsWizard() const;
    // The caster wizard's mana, 0 for any other caster.
    std::int32_t casterMana() const;
    // True when the caster is not a wizard, or its race controls as many creatures as its limit.
    bool casterAtControlLimit() const;
    // The pending cost on the caster wizard's mana display: the cost, and 0 again. Display only.
    void showCostOnCaster() const;
    void clearCostOnCaster() const;

    void setNetworkAnnounce(bool announce);
    bool networkAnnounce() const;

    // The deletion observer, told once when the handle is destroyed.
    void setDeletionObserver(VLLogSpellObserver* pObserver) { pDeletionObserver_ = pObserver; }
    void clearDeletionObserver() { pDeletionObserver_ = nullptr; }
    bool hasDeletionObserver() const { return pDeletionObserver_ != nullptr; }
    bool isDeletionObserver(const VLLogSpellObserver* pObserver) const { return pDeletionObserver_ == pObserver; }

    // The can-cast tests: true exactly when the result (where asked) is SUCCEEDED. They set the
    // cast origin that the next cast uses.
    bool canCastAtActor(const VLLogActor& target, VLLogCastResult* pResult = nullptr) const;
    bool canCastAtCorpse(const VLLogCorpse& corpse, VLLogCastResult* pResult = nullptr) const;
    bool canCastAtLocation(const MexPoint3d& point, VLLogCastResult* pResult = nullptr) const;
    // The spell lays enchantments ("CausesEnchantments?") and the actor already bears the one
    // its module lays.
    bool targetHasEnchantment(const VLLogActor& actor) const;

    // The casts test nothing: callers cast after a successful test. A spell aimed at locations
    // cast at an actor or corpse is cast at its place (the actor's target-shape centre).
    void cast(VLLogActor* pTarget);
    void castAtCorpse(VLLogCorpse* pCorpse);
    void castAtLocation(const MexPoint3d& point);

    // Target rating with a spell tactic (spellrating.cpp), for the caster the AI thinks for.
    // The best candidate around the caster within the range, chosen by the tactic's race summary
    // (the caster alone, or friends, enemies or any race nearest first); the best rating (0 when
    // none rated above it, the result then untouched). CORPSE spells rate 0 here.
    std::int32_t assessTactic(VLLogActor& caster, VLLogSpellTacticI& tactic,
                              VLLogSpellTacticTargetingResultI& result);
    // Casting at or around the target: ACTOR spells rate the target, LOCATION spells the area
    // around its position; the result's rating is set in every case.
    void rateTargets(VLLogActor& caster, VLLogSpellTacticI& tactic, VLLogSpellTacticTargetingResultI& result,
                     VLLogActor& target);
    void rateCorpseTarget(VLLogActor& caster, VLLogSpellTacticI& tactic, VLLogSpellTacticTargetingResultI& result,
                          VLLogCorpse& corpse);
    // A result for every candidate within the range that rates above 0, in the order found.
    void findTargets(VLLogActor& caster, VLLogSpellTacticI& tactic,
                     ctl_vector<VLLogSpellTacticTargetingResultI>& results);
    // The rating of the actors within the radius of the caster added to the result's.
    void addPositionRating(VLLogActor& caster, VLLogSpellTacticI& tactic, VLLogSpellTacticTargetingResultI& result,
                           float radius);

    // The weapon data's range with a weapon, else "RangeIfNonProjectile".
    float range() const;
    // The weapon deleted and made again (a wizard whose model changed).
    void rebuildWeapon();

    // The impact effector of the projectiles of a weapon that fires the named spell: a new
    // casterless spell of the name and race behind it, a remote copy in a session where the race
    // is driven elsewhere.
    static CtlCountedPtr<VLLogImpactEffector> createImpactEffector(std::string_view name, VLPhysRace race);

    VLLogISpellImpl& impl() const { return *pImpl_; }
    const VLLogISpellCtdPtr& countedPointer() const { return pImpl_; }

    // "VLLogSpell <address> start", the implementation, "VLLogSpell <address> end".
    friend std::ostream& operator<<(std::ostream& out, const VLLogSpell& spell);

private:
    VLLogISpellCtdPtr pImpl_;
    VLLogSpellObserver* pDeletionObserver_ = nullptr;
};
