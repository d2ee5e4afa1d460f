#pragma once
// VLLogISpellImpl: everything about one castable spell of one caster: the spell's data from
// "data/spells.dat" (found by name), the caster (or none), the race it works for, its effector
// module, its projectile weapon when it fires one, and the cast tests and steps. It lives while
// a counted pointer (ispellctdptr.hpp) points at it: the handle's own and those of pending
// deliveries and projectile impacts, so a spell may finish a delivery after its handle is gone.
//
// It observes its caster: the caster going away (event 0) or a caster wizard's spell book being
// rebuilt (event 1, data 16) makes it forget the caster, delete its weapon and detach; from then
// on it behaves as a casterless spell. It observes the game data too: a re-read rebuilds it.
//
// Not saved: its holders make it again after a saved game is read. Main thread only.

#include "game/logic/scenario/enumerations.hpp"

#include "game/data/dataparser.hpp"
#include "game/data/race.hpp"
#include "world/observer.hpp"

#include "containers/pvector.hpp"
#include "containers/string.hpp"

#include <cstdint>
#include <iosfwd>
#include <string_view>

class MexPoint2d;
class MexPoint3d;
class VLLogActor;
class VLLogCorpse;
class VLLogISpellCtdPtr;
class VLLogISpellEffectorModule;
class VLLogMessageBroker;
class VLLogProjectileWeapon;
class VLLogWizard;
class VLPhysBasicSpellEffectData;
class VLPhysEnhancedSpellEffectData;
class VLPhysSpellData;

// Who pays for a cast. Only WIZARD_PAYS makes the mana test and the payment happen.
enum class VLLogCastMode : std::int32_t
{
    // A wizard's own spells.
    WIZARD_PAYS = 0,
    // The spells of enchanted items.
    FREE_ITEM = 1,
    CASTERLESS = 2,
    // The spells of special-ability targeters and immobile spell-cast behaviours.
    FREE_ABILITY = 3
};

class VLLogISpellImpl : public W4dObserver, public VLPhysDataObserver
{
public:
    // With a caster: its race, the mode given, observing the caster.
    VLLogISpellImpl(VLLogActor* pCaster, std::string_view name, VLLogCastMode mode);
    // Casterless (mode CASTERLESS) for the race, a remote copy or not.
    VLLogISpellImpl(std::string_view name, VLPhysRace race, bool remoteCopy);
    // Stops observing the data and the caster, deletes the module and the weapon.
    ~VLLogISpellImpl() override;
    VLLogISpellImpl(const VLLogISpellImpl&) = delete;
    VLLogISpellImpl& operator=(const VLLogISpellImpl&) = delete;

    // The caster going away (0) or its spell book rebuilt (1, 16): forgets it and detaches.
    bool beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t data) override;
    // The game data were read again: rebuilt.
    void dataReloaded() override;

    // Deletes the module and the weapon, finds the data by name again, then makes the module and,
    // with a caster, the weapon.
    void rebuild();

    const string& name() const { return name_; }
    // Null when the spell store lacks the name.
    const VLPhysSpellData* spellData() const { return pSpellData_; }
    bool hasSpellData() const { return pSpellData_ != nullptr; }
    VLPhysRace race() const { return race_; }
    // A caster wizard that changed race writes the new one here.
    void setRace(VLPhysRace race) { race_ = race; }
    bool hasCaster() const { return pCaster_ != nullptr; }
    VLLogActor* caster() const { return pCaster_; }
    // A caster that is a wizard.
    bool casterIsWizard() const;
    // The caster as a wizard; callers ask casterIsWizard first.
    VLLogWizard& casterWizard() const;
    VLLogCastMode castMode() const { return castMode_; }
    VLLogISpellEffectorModule* module() const { return pModule_; }
    VLLogProjectileWeapon* weapon() const { return pWeapon_; }
    bool hasWeapon() const { return pWeapon_ != nullptr; }
    // Deletes the weapon (the handle does this when it goes, even while the spell lives on).
    void deleteWeapon();
    bool isRemoteCopy() const { return remoteCopy_; }
    void setRemoteCopy(bool remoteCopy) { remoteCopy_ = remoteCopy; }
    VLLogActor* castOrigin() const { return pCastOrigin_; }
    void setCastOrigin(VLLogActor* pOrigin) { pCastOrigin_ = pOrigin; }
    bool announces() const { return announce_; }
    void setAnnounce(bool announce) { announce_ = announce; }
    std::int32_t referenceCount() const { return referenceCount_; }

    // A new counted pointer to this spell.
    VLLogISpellCtdPtr countedPointer();

    // The data's "Cost"; for a caster wizard what its portmanteau asks for the spell. 0 without
    // data.
    std::int32_t manaCost() const;

    // The delivery chain (spelldelivery.cpp). The location chain: the spell delivered on the
    // ground at (x, y) (height 0 off the level), its impact, its detonation on the spot or as a
    // growing circle; the avoidance area of its impact.
    void deliverAt(const MexPoint2d& groundPoint);
    void impactAt(const MexPoint3d& point);
    void detonateAt(const MexPoint3d& point);
    void createAvoidanceArea(const MexPoint3d& point);
    // The spell reaches an actor: its saving throw, then its detonation after the delay; the
    // sub-spell follows whether or not the actor was a target or resisted.
    void affectActor(VLLogActor& actor);
    void detonateOnActor(VLLogActor& actor);
    // The spell reaches a corpse: no saving throw, no sub-spell.
    void affectCorpse(VLLogCorpse& corpse);
    void detonateOnCorpse(VLLogCorpse& corpse);
    // The actors within the victim radius ("AreaEffectFinalRadius" for an area effect, else
    // "DetonationRadius") of the point's x and y, in the navigation space's order.
    ctl_pvector<VLLogActor> victimsAround(const MexPoint3d& point) const;
    // The effect display: a model at a point, shown only where effectVisibleAt; at a point raised
    // by the effect's height shift, always; on an actor by the effect's placement. An effect is
    // visible when the caster is of the local race or seen by it, or an actor friendly to the
    // local race stands within 3.0 of the point.
    void showEffectAt(const MexPoint3d& point, const VLPhysBasicSpellEffectData& effect) const;
    void showWorldEffect(const MexPoint3d& point, const VLPhysEnhancedSpellEffectData& effect) const;
    void showEffectOnActor(const VLPhysEnhancedSpellEffectData& effect, VLLogActor& actor) const;
    bool effectVisibleAt(const MexPoint3d& point) const;

    // The casting (spellcasting.cpp). The common check of the can-cast tests at an aim point, the
    // target actor or none: casterless SUCCEEDED; the mana test; range and cover; the module's
    // indoor rule. Range and cover set the cast origin.
    VLLogCastResult castCheck(const MexPoint3d& aimPoint, const VLLogActor* pTarget);
    VLLogCastResult rangeAndCover(const MexPoint3d& aimPoint, const VLLogActor* pTarget);
    float range() const;
    // A wizard caster in mode WIZARD_PAYS pays; the cast effect is shown (with a caster only).
    void payAndShowCastEffect();
    // Where a spell leaves the cast origin (or, without one, the caster).
    MexPoint3d castPoint() const;
    // The location cast's own steps after the payment: a summon missile, the weapon's shot, or
    // the deliveries on the ground (one, or the bursts).
    void castAt(const MexPoint3d& point);
    // Whether a cast of the kind is announced: announce on, not a remote copy, a caster, and at a
    // location or corpse only a wizard. Sent only in a network game with a broker.
    enum class CastKind
    {
        AT_ACTOR,
        AT_LOCATION,
        AT_CORPSE
    };
    bool announcesCast(CastKind kind) const;
    // The broker to announce the cast through; null when the cast is not announced.
    VLLogMessageBroker* announcer(CastKind kind) const;
    void rebuildWeapon();

    // "VLLogISpellImpl <address> start", the name, the race, the cast mode, "... end".
    friend std::ostream& operator<<(std::ostream& out, const VLLogISpellImpl& impl);

private:
    friend class VLLogISpellCtdPtr;

    void construct();
    // Forgets the caster and its weapon; the caller detaches (or answers false).
    void forgetCaster();
    void deleteModule();
    // The module for the data's spell class (the effector modules make it).
    void makeModule();
    // The projectile weapon of a spell aimed at a location that fires one (with the projectile
    // weapons).
    void makeWeapon();
    // The effect's model at the point, facing the camera when the effect asks, played once.
    void showEffectModel(const MexPoint3d& point, const VLPhysBasicSpellEffectData& effect) const;

    VLPhysRace race_ = NO_RACE;
    VLLogActor* pCaster_ = nullptr;
    const VLPhysSpellData* pSpellData_ = nullptr;
    string name_;
    // Owned; null for SUMMON.
    VLLogISpellEffectorModule* pModule_ = nullptr;
    std::int32_t referenceCount_ = 0;
    VLLogCastMode castMode_ = VLLogCastMode::CASTERLESS;
    // Owned.
    VLLogProjectileWeapon* pWeapon_ = nullptr;
    bool remoteCopy_ = false;
    // Not owned: the actor from which the last range test found the spell castable, when not the
    // caster.
    VLLogActor* pCastOrigin_ = nullptr;
    bool announce_ = true;
};
