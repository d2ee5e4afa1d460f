// The saved forms of the actor and its body.

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/actormaker.hpp"

#include "game/logic/actors/corpse.hpp"
#include "game/logic/actors/enchantmentcollection.hpp"
#include "game/logic/actors/impl/actorimpl.hpp"
#include "game/logic/actors/overheadweapon.hpp"
#include "game/logic/actors/inventory.hpp"
#include "game/logic/actors/weapon.hpp"
#include "game/logic/orders/istrategyqueue.hpp"
#include "game/logic/scenario/process.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/squad.hpp"
#include "game/logic/services/persistence.hpp"
#include "game/logic/services/unheldforms.hpp"
#include "game/logic/spells/wizard.hpp"

#include "containers/vector.hpp"
#include "game/data/actor.hpp"
#include "game/data/race.hpp"
#include "game/data/weapondata.hpp"
#include "persistence/pvector.hpp"
#include "persistence/vector.hpp"
#include "world/entity.hpp"

#include <algorithm>
#include <string>

namespace
{
// The world ids of actors are below this.
constexpr std::uint32_t WORLD_ID_LIMIT = 4900;

void writeRawInt(PerOstream& out, std::int32_t value)
{
    perWriteRaw(out, value);
}

std::int32_t readRawInt(PerIstream& in)
{
    std::int32_t value = 0;
    perReadRaw(in, value);
    return value;
}

// The enchantments of an actor whose read failed are dropped without being undone on it.
void discardEnchantmentsIfFailed(PerIstream& in, VLLogActorImpl& impl)
{
    if (!in.failed() || !impl.pEnchantments_)
        return;
    impl.pEnchantments_->discard();
    delete impl.pEnchantments_;
    impl.pEnchantments_ = nullptr;
}
} // namespace

void perWrite(PerOstream& out, const VLLogActorImpl& impl)
{
    using namespace vllogunheld;
    out << impl.weapons_ << impl.pPhysicalActor_ << impl.pOwner_ << impl.hitPoints_
        << impl.maxHitPoints_ << impl.thinkDelayUntil_ << impl.held_ << impl.holdUntil_
        << impl.lastAutoAttackCheckTime_;
    out << static_cast<const VLLogWizard*>(impl.pMasterWizard_);
    out << impl.pProcess_;
    writeRawInt(out, impl.actorType_);
    out << impl.pStrategyQueue_ << impl.attackSkill_ << impl.defenceSkill_;
    writeRawInt(out, impl.bodyType_);
    out << impl.pInventory_ << impl.attackMultiplier_ << impl.lastHelpCallTime_;
    writeRawInt(out, impl.activity_);
    out << impl.experience_ << impl.squads_ << impl.burnData_;
    out << static_cast<const VLLogActorEnchantmentCollectionI*>(impl.pEnchantments_);
    out << static_cast<const VLLogOverheadWeapon*>(impl.pOverheadWeapon_);
    out << static_cast<const VLLogCorpse*>(impl.pCorpse_);
    out << impl.immuneUntil_ << impl.hasInstanceName_ << impl.instanceName_ << impl.lastFlinchTime_
        << impl.leavesCorpse_;

    // By the kinds' names, so that the file does not depend on the order keys were made in.
    std::vector<std::pair<VLPhysKey, double>> cover(impl.savingThrowCover_.begin(), impl.savingThrowCover_.end());
    std::sort(cover.begin(), cover.end(), [](const auto& a, const auto& b) { return a.first.name() < b.first.name(); });
    ctl_vector<string> kinds;
    ctl_vector<double> times;
    for (const auto& [kind, time] : cover)
    {
        kinds.push_back(kind.name());
        times.push_back(time);
    }
    Persistence& persistence = Persistence::instance();
    persistence.setRawMode(out, true);
    out << kinds << times;
    persistence.setRawMode(out, false);

    out << impl.className_ << impl.deathProtected_ << impl.wasDamaged_ << impl.lastDamageTime_;
    writeRawInt(out, impl.lastEnchanterRace_);
}

void perRead(PerIstream& in, VLLogActorImpl& impl)
{
    using namespace vllogunheld;
    struct Discard
    {
        PerIstream& in;
        VLLogActorImpl& impl;
        ~Discard() { discardEnchantmentsIfFailed(in, impl); }
    } discard{in, impl};
    in >> impl.weapons_;
    perReadOwnedPointer(in, impl.pPhysicalActor_);
    perReadLinkPointer(in, impl.pOwner_);
    in >> impl.hitPoints_ >> impl.maxHitPoints_ >> impl.thinkDelayUntil_ >> impl.held_ >> impl.holdUntil_ >>
        impl.lastAutoAttackCheckTime_;
    in >> impl.pMasterWizard_;
    in >> impl.pProcess_;
    impl.actorType_ = static_cast<VLLogActor::ActorType>(readRawInt(in));
    perReadOwnedPointer(in, impl.pStrategyQueue_);
    in >> impl.attackSkill_ >> impl.defenceSkill_;
    impl.bodyType_ = readRawInt(in);
    perReadOwnedPointer(in, impl.pInventory_);
    in >> impl.attackMultiplier_ >> impl.lastHelpCallTime_;
    impl.activity_ = readRawInt(in);
    in >> impl.experience_ >> impl.squads_ >> impl.burnData_;
    // Dropped at once: even a read that fails later must leave nothing for the actor to leave.
    const bool nullSquad = std::find(impl.squads_.begin(), impl.squads_.end(), nullptr) != impl.squads_.end();
    if (nullSquad)
        impl.squads_.clear();
    perReadOwnedPointer(in, impl.pEnchantments_);
    in >> impl.pOverheadWeapon_;
    in >> impl.pCorpse_;
    in >> impl.immuneUntil_ >> impl.hasInstanceName_ >> impl.instanceName_ >> impl.lastFlinchTime_ >>
        impl.leavesCorpse_;

    ctl_vector<string> kinds;
    ctl_vector<double> times;
    Persistence& persistence = Persistence::instance();
    persistence.setRawMode(in, true);
    in >> kinds >> times;
    persistence.setRawMode(in, false);

    in >> impl.className_ >> impl.deathProtected_ >> impl.wasDamaged_ >> impl.lastDamageTime_;
    impl.lastEnchanterRace_ = readRawInt(in);
    // Orders that name another actor would reach it after it is gone: they are this actor's.
    if (impl.pStrategyQueue_ && impl.pStrategyQueue_->actor() != impl.pOwner_)
    {
        impl.pStrategyQueue_->setActor(impl.pOwner_);
        if (!in.failed())
            in.fail("a saved actor's orders belong to another actor");
    }
    // A dead actor's corpse owns the physical actor that both hold, even from a failed read: it
    // goes with the corpse's process.
    impl.corpseTookPhysicalActor_ = impl.pCorpse_ && impl.pCorpse_->holdsPhysicalActor(impl.pPhysicalActor_);
    if (impl.pCorpse_ && (!impl.pCorpse_->hasJoinedWorld() || !impl.corpseTookPhysicalActor_))
    {
        // Never started dying by this actor.
        impl.pCorpse_ = nullptr;
        if (!in.failed())
            in.fail("a saved actor's corpse did not read, or holds another physical actor");
    }
    if (impl.pEnchantments_ && impl.pEnchantments_->actor() != impl.pOwner_ && !in.failed())
        in.fail("a saved actor's enchantments belong to another actor");
    if (in.failed())
        return;

    if (impl.actorType_ < VLLogActor::ARTIFACT || impl.actorType_ > VLLogActor::CREATURE)
        in.fail("a saved actor's type " + std::to_string(impl.actorType_) + " is not 0, 1 or 2");
    else if (impl.activity_ < 0 || impl.activity_ > 8)
        in.fail("a saved actor's activity " + std::to_string(impl.activity_) + " is not 0 to 8");
    else if (impl.lastEnchanterRace_ < 0 || impl.lastEnchanterRace_ > 8)
        in.fail("a saved actor's last enchanter race " + std::to_string(impl.lastEnchanterRace_) +
                " is not 0 to 8");
    else if (kinds.size() != times.size())
        in.fail("a saved actor has " + std::to_string(kinds.size()) + " saving-throw kinds but " +
                std::to_string(times.size()) + " times");
    else if (!impl.pPhysicalActor_ || !impl.pStrategyQueue_ || !impl.pInventory_ || !impl.pProcess_)
        in.fail("a saved actor lacks its physical actor, orders, inventory or process");
    if (in.failed())
        return;

    if (std::find(impl.weapons_.begin(), impl.weapons_.end(), nullptr) != impl.weapons_.end())
    {
        in.fail("a saved actor's weapon list holds a null weapon");
        return;
    }
    if (nullSquad)
    {
        in.fail("a saved actor's squad list holds a null squad");
        return;
    }
    impl.resetUnsavedState();
    for (VLLogWeapon* pWeapon : impl.weapons_)
    {
        pWeapon->setEntity(&impl.pPhysicalActor_->entity());
        impl.maxWeaponRange_ = std::max(impl.maxWeaponRange_, pWeapon->weaponData().range());
    }
    impl.savingThrowCover_.clear();
    for (std::size_t i = 0; i < kinds.size(); ++i)
        impl.savingThrowCover_[vlPhysKey(kinds[i].c_str())] = times[i];
    VLLogPersistence::instance().registerActorAnimations(&impl);
}

void perWrite(PerOstream& out, const VLLogActor& actor)
{
    out << static_cast<const SimActor&>(actor) << static_cast<const VLLogActorImpl*>(actor.pImpl_);
    perWriteRaw(out, static_cast<std::uint32_t>(actor.clientData()));
    const VLLogWizard* pMaster = actor.pImpl_->pMasterWizard_;
    perWriteRaw(out, static_cast<std::uint32_t>(pMaster ? pMaster->clientData() : 0));
}

void perRead(PerIstream& in, VLLogActor& actor)
{
    in >> static_cast<SimActor&>(actor);
    perReadOwnedPointer(in, actor.pImpl_);
    // A failed item's master wizard and corpse are never observed: the actor forgets them, so
    // that it lets go of neither when the read's objects are deleted; and an overhead weapon that
    // names another wielder goes with its process, not with this actor.
    if (actor.pImpl_)
        Persistence::instance().atItemEnd(
            in,
            [](PerIstream& read, void* pContext) {
                if (!read.failed())
                    return;
                VLLogActorImpl& impl = *static_cast<VLLogActorImpl*>(pContext);
                impl.pMasterWizard_ = nullptr;
                impl.pCorpse_ = nullptr;
                if (impl.pOverheadWeapon_ && impl.pOverheadWeapon_->wielder() != impl.pOwner_)
                    impl.pOverheadWeapon_ = nullptr;
            },
            actor.pImpl_);
    // A body that names another owner (or one not read yet) would leave its orders reaching that
    // actor after it is gone: the body, its orders and its enchantments are this actor's.
    if (actor.pImpl_ && actor.pImpl_->pOwner_ != &actor)
    {
        VLLogActorImpl& impl = *actor.pImpl_;
        impl.pOwner_ = &actor;
        if (impl.pStrategyQueue_)
            impl.pStrategyQueue_->setActor(&actor);
        if (!in.failed())
            in.fail("a saved actor's body names another owner");
    }
    std::uint32_t worldId = 0;
    std::uint32_t masterId = 0;
    perReadRaw(in, worldId);
    perReadRaw(in, masterId);
    if (in.failed())
    {
        if (actor.pImpl_)
            discardEnchantmentsIfFailed(in, *actor.pImpl_);
        return;
    }
    // The body's checks passed: it has its physical actor.
    if (!actor.pImpl_)
    {
        in.fail("a saved actor has no body");
        return;
    }
    const std::int32_t race = actor.pImpl_->pPhysicalActor_->race();
    if (race < 0 || race >= N_RACES)
    {
        in.fail("a saved actor's race " + std::to_string(race) + " is not 0 to 8");
        discardEnchantmentsIfFailed(in, *actor.pImpl_);
        return;
    }
    if (worldId == 0 || worldId >= WORLD_ID_LIMIT || VLLogScenario::instance().hasActor(worldId))
    {
        in.fail("a saved actor's world id " + std::to_string(worldId) + " is 0, 4,900 or more, or in use");
        discardEnchantmentsIfFailed(in, *actor.pImpl_);
        return;
    }
    // A dead actor whose corpse took its body shows an empty entity in the body's place, as when
    // it left the corpse: the body is the corpse's, which deletes it.
    W4dEntity& body = actor.physicalActor().entity();
    if (actor.pImpl_->corpseTookPhysicalActor_)
    {
        W4dEntity* pEmpty = VLLogActorMaker::makeEmptyEntity(body.globalTransform());
        actor.entity(pEmpty ? pEmpty : new W4dEntity(body.pParent(), body.localTransform()));
    }
    else
        actor.entity(&body);
    actor.clientData(worldId);
    VLLogScenario::instance().reserveActorId(worldId);
    VLLogPersistence::instance().registerActor(&actor);
    // A wizard is its own master and does not observe itself.
    if (actor.pImpl_->pMasterWizard_ && masterId != worldId)
        VLLogPersistence::instance().registerObserverLink(&actor, &actor.pImpl_->pMasterWizard_);
    // Watched until the actor's deletion starts its death.
    VLLogPersistence::instance().registerObserverLink(&actor, &actor.pImpl_->pCorpse_);
}
