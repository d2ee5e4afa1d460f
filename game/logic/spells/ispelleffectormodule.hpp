#pragma once
// VLLogISpellEffectorModule: what a spell of one kind does to its victim. Each spell owns one,
// made by the factory for its data's spell class (none for SUMMON); the delivery chain
// (spelldelivery.cpp) calls its operations. The base says which targets every kind accepts (the
// indoor rule, creatures unless "AffectsNonCreatures?") and does nothing to them; the kinds
// (spelleffectorkinds.hpp) override what they change. A remote copy, the spell on a computer that
// does not drive its caster's race, shows everything and changes nothing on actors and corpses.
//
// The module's sub-spell ("SubSpell") is a casterless spell of that name with the module's remote
// copy flag, owned by the module. A chain of sub-spells that comes back to a spell on it (a spell
// naming itself) ends before that spell. Not saved: the spell makes its module again. Main thread only.

#include "containers/pvector.hpp"

#include <cstdint>
#include <iosfwd>

class MexPoint2d;
class MexPoint3d;
class VLLogActor;
class VLLogCorpse;
class VLLogISpellImpl;
class VLLogSpell;
class VLPhysSpellData;

class VLLogISpellEffectorModule
{
public:
    // The module for the spell's data (none for SUMMON or a spell without data). On a network
    // game a spell whose caster's race is not driven here becomes a remote copy first; the
    // module takes the flag and makes its sub-spell.
    static VLLogISpellEffectorModule* create(VLLogISpellImpl& spell);

    VLLogISpellEffectorModule(VLLogISpellImpl& spell, const VLPhysSpellData& data);
    // Deletes the sub-spell.
    virtual ~VLLogISpellEffectorModule();
    VLLogISpellEffectorModule(const VLLogISpellEffectorModule&) = delete;
    VLLogISpellEffectorModule& operator=(const VLLogISpellEffectorModule&) = delete;

    // The indoor rule at the point.
    virtual bool canTargetLocation(const MexPoint3d& point) const;
    // The indoor rule at the corpse's position.
    virtual bool canTargetCorpse(const VLLogCorpse& corpse) const;
    // The indoor rule at the actor's position, and "AffectsNonCreatures?" or a selectable actor.
    virtual bool canTargetActor(const VLLogActor& actor) const;
    // Whether the "VictimAftermathEffect" follows the effect: true.
    virtual bool showAftermath(const VLLogActor& actor) const;
    // Told when the spell reaches an actor, before its saving throw: nothing.
    virtual void onReachActor(VLLogActor& actor);
    // The enchantment the kind lays: 0.
    virtual std::int32_t enchantmentCode() const;
    virtual void affectLocation(const MexPoint3d& point);
    virtual void affectActor(VLLogActor& actor);
    virtual void affectCorpse(VLLogCorpse& corpse);
    // Whether the sub-spell goes to an actor the spell reached: true.
    virtual bool castSubSpellAt(const VLLogActor& actor) const;
    virtual bool lastActorPredicate(const VLLogActor& actor) const;
    virtual const char* className() const { return "VLLogISpellEffectorModule"; }

    // A spell aimed at actors never meets resistance in its own race. Otherwise an actor holding
    // an immunity for the spell's name resists, and else one whose saving throw for the name
    // succeeds (the table's roll with the class's modifier).
    bool resists(VLLogActor& actor) const;
    // "Aggressive?" marks the spell's race as the victim's last enchanter; a remote copy stops
    // there.
    void affectActorNow(VLLogActor& actor);
    void affectCorpseNow(VLLogCorpse& corpse);
    bool hasSubSpell() const { return pSubSpell_ != nullptr; }
    // Casts the sub-spell at the actor; nothing without one.
    void castSubSpell(VLLogActor& actor);
    void setRemoteCopy(bool remote) { remoteCopy_ = remote; }
    bool isRemoteCopy() const { return remoteCopy_; }
    bool causesEnchantments() const;

    // The spell's victims around the point (victimsAround), each reached by the spell's actor
    // chain in that order; they are left in the list.
    void affectActorsInRadius(const MexPoint3d& point, ctl_pvector<VLLogActor>& victims);

    VLLogISpellImpl& spell() const { return *pSpell_; }
    const VLPhysSpellData& spellData() const { return *pSpellData_; }

    // "<class name> <address> start", "<class name> <address> end".
    friend std::ostream& operator<<(std::ostream& out, const VLLogISpellEffectorModule& module);

protected:
    // The indoor rule: allowed unless the data set "DisableIndoors" and the point is under cover.
    bool allowedIndoors(const MexPoint3d& point) const;
    // The base actor test, without the indoor rule.
    bool affectsKindOf(const VLLogActor& actor) const;
    // The caster when it is a wizard, else none.
    VLLogActor* casterWizard() const;
    // The damage from the caster wizard as attacker, else from the spell's race.
    void dealDamage(VLLogActor& victim, std::int32_t damage) const;
    // True when the spell's race is 0 or the victim's, or that race does not regard the victim's as
    // an ENEMY.
    bool raceIsNoEnemyOf(const VLLogActor& actor) const;

private:
    void makeSubSpell();

    VLLogISpellImpl* pSpell_;
    const VLPhysSpellData* pSpellData_;
    bool remoteCopy_ = false;
    // Owned.
    VLLogSpell* pSubSpell_ = nullptr;
};
