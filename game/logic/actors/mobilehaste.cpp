// A mobile actor's haste: the class speed times the record's factor, a fading copy of the entity
// left behind once a period while it moves, and the dust at its "hip" while it moves.
//
// Clocks: the copies' fades and their deletion, and the dust's animation, read world time; the
// period of the haste update is an actor event (simulation time).

#include "game/logic/actors/actorevent.hpp"
#include "game/logic/actors/hastedata.hpp"
#include "game/logic/actors/impl/mobileactorimpl.hpp"
#include "game/logic/actors/mobileactor.hpp"

#include "game/data/classdata.hpp"
#include "game/data/entityplans.hpp"
#include "game/data/mobileactor.hpp"
#include "maths/transform3d.hpp"
#include "navigation/flightdata.hpp"
#include "navigation/impl/mobileactorimpl.hpp"
#include "navigation/mobileactor.hpp"
#include "world/animationtable.hpp"
#include "world/deletionqueue.hpp"
#include "world/entity.hpp"
#include "world/entityrepository.hpp"
#include "world/manager.hpp"

namespace
{
// Below this the navigation body counts as standing.
constexpr float MOVING_SPEED = 0.0001f;
// Every level of detail of the copy fades.
constexpr int ALL_LEVELS = 10;
constexpr std::uint32_t ENDLESS = 9999;

double worldNow()
{
    return W4dManager::instance().time();
}
} // namespace

bool VLLogMobileActor::isHasted() const
{
    return pImpl_->pHasteData_ != nullptr;
}

void VLLogMobileActor::setHasteData(VLLogHasteData* pData)
{
    if (pImpl_->pHasteData_ != pData)
    {
        pImpl_->hideDust();
        delete pImpl_->pHasteData_;
    }
    pImpl_->pHasteData_ = pData;
    pImpl_->applyHasteSpeed();
}

void VLLogMobileActor::hasteUpdate()
{
    VLLogMobileActorImpl& impl = *pImpl_;
    if (!impl.pHasteData_)
        return;
    if (!hasEnchantment(VLLogEnchantmentCode::HASTE))
    {
        impl.hideDust();
        delete impl.pHasteData_;
        impl.pHasteData_ = nullptr;
        impl.applyClassData(physicalData());
        return;
    }
    impl.leaveHasteTrail();
    // An interval that is not positive (missing from the spell's data, or read from a damaged save)
    // would bring the update due again at once, for ever.
    constexpr double minimumInterval = 0.05;
    const double interval = impl.pHasteData_->copyInterval_;
    VLLogActorEvent::schedule(interval > minimumInterval ? interval : minimumInterval, this, HASTE_UPDATE);
}

void VLLogMobileActorImpl::applyHasteSpeed()
{
    if (!pHasteData_ || !pNavActor_)
        return;
    const VLPhysMobileObjectData& classData = pOwner_->physicalData();
    const float factor = pHasteData_->speedMultiplier_;
    pNavActor_->setSpeed(classData.speed() * factor);
    if (classData.isFlier())
    {
        NavFlightData& flight = pNavActor_->flyingMotion();
        flight.speed = classData.flierData().speed * factor;
        flight.climbRate = classData.flierData().climbRate * factor;
    }
}

void VLLogMobileActorImpl::leaveHasteTrail()
{
    VLLogHasteData& haste = *pHasteData_;
    const bool moving = pNavActor_->impl().state().speed > MOVING_SPEED;
    if (moving && pOwner_->hasEntity())
    {
        const W4dEntity& entity = *pOwner_->pEntity();
        const double now = worldNow();
        auto* pCopy = new W4dEntity(entity, entity.pParent(), entity.localTransform(), true);
        applyMeshAlphaPlan(pCopy, ALL_LEVELS, now, haste.copyLifetime_, 1.0f, 0.0f);
        W4dDeletionQueue::instance().add(pCopy, now + haste.copyLifetime_);
    }
    if (moving != haste.dustShown_)
    {
        if (moving)
            showDust();
        else
            hideDust();
        haste.dustShown_ = moving;
    }
}

void VLLogMobileActorImpl::showDust()
{
    if (!pHasteData_ || pHasteData_->pDustEffect_ || !pOwner_->hasEntity())
        return;
    W4dEntity* pHip = nullptr;
    if (!pOwner_->pEntity()->findLink("hip", &pHip))
        return;
    W4dEntityRepository& repository = W4dEntityRepository::instance();
    repository.ensureLoaded(pHasteData_->dustEffectName_);
    CtlCountedPtr<W4dEntity> prototype;
    repository.prototypeEntity(&prototype, pHasteData_->dustEffectName_);
    if (!prototype.isSet())
        return;
    W4dEntity* pDust = new W4dEntity(*prototype, pHip, MexTransform3d());
    W4dEntityAnimation* pSwirl = nullptr;
    if (findEntityPlan(*pDust, pHasteData_->dustAnimationName_.c_str(), &pSwirl))
        pSwirl->play(pDust, worldNow(), ENDLESS, 0);
    pHasteData_->pDustEffect_ = pDust;
}

void VLLogMobileActorImpl::hideDust()
{
    if (!pHasteData_ || !pHasteData_->pDustEffect_)
        return;
    delete pHasteData_->pDustEffect_;
    pHasteData_->pDustEffect_ = nullptr;
}
