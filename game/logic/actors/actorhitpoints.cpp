// The actor's hit points, immunity, death protection and health bar.

#include "game/logic/actors/actor.hpp"

#include "game/logic/actors/impl/actorimpl.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/scenario.hpp"

#include "game/data/marker.hpp"
#include "game/data/objectdata.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"

#include <algorithm>

namespace
{
double simulationNow()
{
    return SimManager::instance().simTime().time();
}
} // namespace

std::int32_t VLLogActor::hitPoints() const
{
    return pImpl_->hitPoints_;
}

std::int32_t VLLogActor::maxHitPoints() const
{
    return pImpl_->maxHitPoints_;
}

std::int32_t VLLogActor::damageTaken() const
{
    return pImpl_->maxHitPoints_ - pImpl_->hitPoints_;
}

float VLLogActor::healthRatio() const
{
    if (pImpl_->maxHitPoints_ == 0)
        return 0.0f;
    return static_cast<float>(pImpl_->hitPoints_) / static_cast<float>(pImpl_->maxHitPoints_);
}

void VLLogActor::setHitPoints(std::int32_t value)
{
    VLLogActorImpl& impl = *pImpl_;
    impl.hitPoints_ = std::min(value, impl.maxHitPoints_);
    if (isWizard() && impl.hitPoints_ >= impl.maxHitPoints_)
        VLLogScenario::instance().gameData().clearWizardAttacker(race());
    notifyObservers(1, HIT_POINTS_CHANGED);
    if (impl.hitPoints_ == 0)
        impl.selectionState_ = VLLogSelection::NOT_SELECTED;
    updateHealthBar();
}

void VLLogActor::setMaxHitPoints(std::int32_t value)
{
    pImpl_->maxHitPoints_ = value;
    pImpl_->hitPoints_ = std::min(pImpl_->hitPoints_, value);
}

void VLLogActor::heal(std::int32_t amount)
{
    setHitPoints(std::min(pImpl_->maxHitPoints_, pImpl_->hitPoints_ + amount));
}

void VLLogActor::setHealthFraction(float fraction)
{
    VLLogActorImpl& impl = *pImpl_;
    impl.hitPoints_ = static_cast<std::int32_t>(static_cast<float>(impl.maxHitPoints_) * fraction);
    if (impl.hitPoints_ == 0 && fraction > 0.0f)
        impl.hitPoints_ = 1;
}

bool VLLogActor::isImmuneNow() const
{
    return physicalData().isIndestructible() || simulationNow() < pImpl_->immuneUntil_;
}

void VLLogActor::setImmuneUntil(double time)
{
    pImpl_->immuneUntil_ = time;
}

double VLLogActor::immuneUntil() const
{
    return pImpl_->immuneUntil_;
}

void VLLogActor::preventCorpse()
{
    pImpl_->leavesCorpse_ = false;
}

bool VLLogActor::leavesCorpse() const
{
    return pImpl_->leavesCorpse_;
}

void VLLogActor::setDeathProtection(bool on)
{
    pImpl_->deathProtected_ = on;
}

bool VLLogActor::isDeathProtected() const
{
    return pImpl_->deathProtected_;
}

bool VLLogActor::wasAttacked() const
{
    return pImpl_->wasDamaged_;
}

double VLLogActor::lastDamageTime() const
{
    return pImpl_->lastDamageTime_;
}

bool VLLogActor::damagedWithin(double seconds) const
{
    return simulationNow() - pImpl_->lastDamageTime_ < seconds;
}

void VLLogActor::updateHealthBar()
{
    VLLogActorImpl& impl = *pImpl_;
    delete impl.pHealthBar_;
    impl.pHealthBar_ = nullptr;
    if (impl.frozen_ || impl.selectionState_ == VLLogSelection::NOT_SELECTED)
        return;
    impl.pHealthBar_ = new VLPhysMarker(*impl.pPhysicalActor_, healthRatio() * 100.0);
}

bool VLLogActor::hasHealthBar() const
{
    return pImpl_->pHealthBar_ != nullptr;
}
