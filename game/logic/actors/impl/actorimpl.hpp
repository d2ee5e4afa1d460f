#pragma once
// The body of an actor (actor.hpp): its physical actor, race process, type, hit points, skills,
// orders, inventory, burning state, relations, animation bookkeeping and the rest, with the back
// pointer to the public actor. It watches the game data: a re-read takes the maximum hit points,
// the skills and the body type again (the current hit points stay).
//
// Saved under "VLLogActorImpl": the weapons, the physical actor, the owner, hit points and
// maximum, think delay, hold flag and end, scan time, master wizard, process, type (raw), queue,
// skills, body type (raw), inventory, attack multiplier, help time, activity (raw), experience,
// squads, burn data, enchantments, overhead weapon, corpse, immunity end, instance name flag and
// name, last flinch, corpse flag, the saving-throw kinds and their times (two ctl_vectors, in the
// kinds' text order), class name, death protection, damaged flag, last damage time and the last
// enchanter race (raw).

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/actorburndata.hpp"

#include "game/data/dataparser.hpp"
#include "game/data/key.hpp"

#include "containers/pvector.hpp"
#include "containers/string.hpp"

#include <map>
#include <vector>

class VLLogCorpse;
class VLLogOverheadWeapon;
class VLLogActorCallback;
class VLLogActorEnchantmentCollectionI;
class W4dEntity;
class NavTarget;
class VLLogWeapon;
class SpellTacticTargeter;
class VLPhysMarker;
class VLPhysStatisticsSource;
class W4dEntityAnimation;

class VLLogActorImpl : public VLPhysDataObserver
{
public:
    VLLogActorImpl(VLLogProcess* pProcess, VLPhysActor* pPhysicalActor, const VLPhysStatisticsSource* pStatistics,
                   VLLogActor::ActorType type, VLLogActor* pOwner);
    // Nothing set; the members are read.
    VLLogActorImpl();
    // Deletes the physical actor, the queue, the target shape and the health bar.
    ~VLLogActorImpl() override;
    VLLogActorImpl(const VLLogActorImpl&) = delete;
    VLLogActorImpl& operator=(const VLLogActorImpl&) = delete;

    // The game data were read again: maximum hit points, skills and body type from them again.
    void dataReloaded() override;
    // The maximum hit points and the skills; none from no source.
    void takeStatistics(const VLPhysStatisticsSource* pStatistics);

    // The entity's "Dying" animation, reported as information when the entity has animations
    // but none of that name.
    void findDyingAnimation();
    // The same for "Stand", then "idle1" up to "idle9", stopping at the first missing name.
    void initialiseAnimations();
    void playIdleAnimationNow();
    // The members that are not saved, at their initial values.
    void resetUnsavedState();

    static const char* perClassName() { return "VLLogActorImpl"; }
    friend void perWrite(PerOstream& out, const VLLogActorImpl& impl);
    friend void perRead(PerIstream& in, VLLogActorImpl& impl);

    // Owned.
    ctl_pvector<VLLogWeapon> weapons_;
    // Owned; not saved (made again from the class after a load).
    ctl_pvector<SpellTacticTargeter> spellTactics_;
    VLPhysActor* pPhysicalActor_ = nullptr;
    std::int32_t hitPoints_ = 0;
    std::int32_t maxHitPoints_ = 0;
    double thinkDelayUntil_ = 0.0;
    bool held_ = false;
    double holdUntil_ = 0.0;
    double lastAutoAttackCheckTime_ = 0.0;
    double visibilityCacheTime_ = -1.0;
    // Observed unless it is the actor itself.
    VLLogWizard* pMasterWizard_ = nullptr;
    VLLogProcess* pProcess_ = nullptr;
    W4dEntityAnimation* pDyingAnimation_ = nullptr;
    W4dEntityAnimation* pStandAnimation_ = nullptr;
    std::vector<W4dEntityAnimation*> idleAnimations_;
    bool standingAnimPlaying_ = false;
    double idleAnimationEndTime_ = 0.0;
    bool namedAnimationPlaying_ = false;
    bool namedAnimationTimed_ = false;
    std::uint32_t namedAnimationId_ = 0;
    std::uint32_t namedAnimationPriority_ = 0;
    double namedAnimationEndTime_ = 0.0;
    // Owned through the entity, of which it is a child.
    W4dEntity* pHeadEffect_ = nullptr;
    VLLogSelection selectionState_ = VLLogSelection::NOT_SELECTED;
    VLLogActor::ActorType actorType_ = VLLogActor::ARTIFACT;
    // Owned.
    VLLogIStrategyQueue* pStrategyQueue_ = nullptr;
    std::int32_t attackSkill_ = 0;
    std::int32_t defenceSkill_ = 0;
    std::int32_t bodyType_ = 0;
    // Owned.
    VLLogInventory* pInventory_ = nullptr;
    float attackMultiplier_ = 1.0f;
    double lastDamageTime_ = 0.0;
    bool wasDamaged_ = false;
    VLLogActor* pAggressionTarget_ = nullptr;
    ctl_pvector<VLLogActor> threats_;
    double lastHelpCallTime_ = -100.0;
    std::int32_t visibilityCacheValue_ = 0;
    VLLogActor* pOwner_ = nullptr;
    std::int32_t activity_ = 0;
    std::int32_t experience_ = 0;
    ctl_pvector<VLLogIStrategicZone> zones_;
    bool zonesStale_ = true;
    bool occupiesPlaceOfPower_ = false;
    // Not owned; the squads keep it.
    ctl_pvector<VLLogSquad> squads_;
    ctl_pvector<VLLogActor> followers_;
    VLLogActorBurnData burnData_;
    // Owned; made by the first enchantment.
    VLLogActorEnchantmentCollectionI* pEnchantments_ = nullptr;
    // Owned by the race process (a simulation actor of its own).
    VLLogOverheadWeapon* pOverheadWeapon_ = nullptr;
    std::uint32_t zoneScanStamp_ = 0;
    double lastHitByAggressionTargetTime_ = -999.0;
    double retargetNotBefore_ = 0.0;
    float maxWeaponRange_ = 0.0f;
    // Until when the last saving throw of each kind holds (simulation time).
    std::map<VLPhysKey, double> savingThrowCover_;
    bool usingObject_ = false;
    double immuneUntil_ = -1.0;
    // Owned.
    VLPhysMarker* pHealthBar_ = nullptr;
    // Owned; not saved.
    mutable NavTarget* pTargetShape_ = nullptr;
    bool hasInstanceName_ = false;
    string instanceName_;
    string className_;
    double lastFlinchTime_ = -1.0;
    bool leavesCorpse_ = true;
    bool frozen_ = false;
    bool deathProtected_ = false;
    std::int32_t lastEnchanterRace_ = 0;
    bool conversationControl_ = false;
    // The corpse made at death, observed until it goes; it owns the physical actor from then on.
    VLLogCorpse* pCorpse_ = nullptr;
    // Not owned; not saved.
    ctl_pvector<VLLogActorCallback> callbacks_;
    // Attached to the entity while there are callbacks.
    W4dEntity* pPacifismEffect_ = nullptr;
    bool corpseTookPhysicalActor_ = false;
    // The race of a physical actor that went with the corpse.
    VLPhysRace raceOfGoneBody_ = NO_RACE;
};
