// The actor's animation bookkeeping: the "Dying", "Stand" and idle animations looked up on its
// entity, the idle choice, and the named animations with their priority rule. Idle animations run
// on simulation time, named animations on world time.

#include "game/logic/actors/actor.hpp"

#include "game/logic/actors/impl/actorimpl.hpp"

#include "game/data/entityplans.hpp"
#include "game/logic/scenario/helpers.hpp"
#include "maths/basicrandom.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "utility/textutilities.hpp"
#include "world/animationtable.hpp"
#include "world/entity.hpp"

#include <string>

namespace
{
// Idle animations and playStandAnimation are timed with this clock. Named animations use
// worldTimeNow instead, so times from the two must not be compared.
double simulationNow()
{
    return SimManager::instance().simTime().time();
}

// One generator for every actor's idle choice, made on first use.
MexBasicRandom& idleRandom()
{
    static MexBasicRandom random;
    return random;
}

// Scales one draw of the shared generator by its range; callers multiply the result and truncate
// it to pick a case. Each call advances the generator for every actor.
double uniform()
{
    MexBasicRandom& random = idleRandom();
    return static_cast<double>(random.next()) / static_cast<double>(MexBasicRandom::range());
}

// The named animation of the entity; null, with the information message, when the entity has
// animations but none of that name.
W4dEntityAnimation* lookUpReported(W4dEntity* pEntity, const char* name)
{
    if (!pEntity || !pEntity->hasAnimations())
        return nullptr;
    W4dEntityAnimation* pAnimation = nullptr;
    if (findEntityPlan(*pEntity, name, &pAnimation))
        return pAnimation;
    const std::string text = std::string("Entity ") + pEntity->name().text().c_str() + " does not have a '" + name +
                             "' animation specified\n";
    utlReportInformation(text.c_str());
    return nullptr;
}
} // namespace

// Without an owner or an entity the pointer becomes null, so no animation of an earlier entity is
// kept.
void VLLogActorImpl::findDyingAnimation()
{
    pDyingAnimation_ = lookUpReported(pOwner_ && pOwner_->hasEntity() ? pOwner_->pEntity() : nullptr, "Dying");
}

// Looks everything up afresh on the owner's present entity. Without one, the stand animation is
// null and the idle list empty.
void VLLogActorImpl::initialiseAnimations()
{
    W4dEntity* pEntity = pOwner_ && pOwner_->hasEntity() ? pOwner_->pEntity() : nullptr;
    pStandAnimation_ = lookUpReported(pEntity, "Stand");
    idleAnimations_.clear();
    if (!pEntity)
        return;
    // The names must run on without a gap from idle1, as the first one missing ends the search:
    // with idle1, idle2 and idle4, only the first two are kept.
    for (int i = 1; i <= 9; ++i)
    {
        W4dEntityAnimation* pAnimation = nullptr;
        if (!findEntityPlan(*pEntity, "idle" + std::to_string(i), &pAnimation))
            break;
        idleAnimations_.push_back(pAnimation);
    }
}

// Needs an owner with an entity and a stand animation, since both are used unchecked;
// playIdleAnimation tests for them before it calls.
void VLLogActorImpl::playIdleAnimationNow()
{
    const double now = simulationNow();
    // A run in progress is left alone until simulation time is strictly past its end, so this can
    // be called repeatedly without restarting it.
    if (standingAnimPlaying_ && !(now > idleAnimationEndTime_))
        return;
    W4dEntity* pEntity = pOwner_->pEntity();
    W4dEntityAnimation* pChosen = pStandAnimation_;
    // Truncation gives 1 to 4 repetitions for a draw below 1: a draw of 0.6 makes 3.4, so 3.
    std::uint32_t repetitions = static_cast<std::uint32_t>(1.0 + 4.0 * uniform());
    const std::size_t n = idleAnimations_.size();
    if (n >= 1)
    {
        // Each idle animation has one slot and the stand animation five. With three of them there
        // are 8 slots: a draw of 0.3 gives 2, the third idle animation, while 0.5 gives 4 and
        // keeps the stand animation.
        const std::size_t i = static_cast<std::size_t>(static_cast<double>(n + 5) * uniform());
        if (i < n)
        {
            pChosen = idleAnimations_[i];
            repetitions = 1;
        }
    }
    // The value play returns is taken as the length of the run. The stand animation is then set to
    // start at that end, so the actor has something to play until the next choice. Both use
    // STAND_ANIMATION_ID, the id that haltAnimation clears.
    idleAnimationEndTime_ = now + pChosen->play(pEntity, now, repetitions, VLLogActor::STAND_ANIMATION_ID);
    pStandAnimation_->play(pEntity, idleAnimationEndTime_, 1, VLLogActor::STAND_ANIMATION_ID);
    standingAnimPlaying_ = true;
}

bool VLLogActor::hasStandAnimation() const
{
    return pImpl_->pStandAnimation_ != nullptr;
}

bool VLLogActor::standingAnimPlaying() const
{
    return pImpl_->standingAnimPlaying_;
}

std::size_t VLLogActor::nIdleAnimations() const
{
    return pImpl_->idleAnimations_.size();
}

// A named animation has precedence: while one is marked as playing, no idle run starts.
void VLLogActor::playIdleAnimation()
{
    if (!pImpl_->namedAnimationPlaying_ && hasStandAnimation() && hasEntity())
        pImpl_->playIdleAnimationNow();
}

// Resets the flag even when the entity is gone. With it down, the next playIdleAnimation chooses
// at once instead of waiting for idleAnimationEndTime_.
void VLLogActor::haltAnimation()
{
    if (!pImpl_->standingAnimPlaying_)
        return;
    if (hasEntity())
        pEntity()->clearAnimation(STAND_ANIMATION_ID);
    pImpl_->standingAnimPlaying_ = false;
}

// Drops only the two flags and clears nothing on the entity. The last named id and priority stay
// readable through their accessors.
void VLLogActor::forgetAnimationState()
{
    pImpl_->standingAnimPlaying_ = false;
    pImpl_->namedAnimationPlaying_ = false;
}

void VLLogActor::playStandAnimation()
{
    if (!hasStandAnimation() || !hasEntity())
        return;
    // standingAnimPlaying_ is left as it was, so the idle bookkeeping does not count this single
    // play.
    pImpl_->pStandAnimation_->play(pEntity(), simulationNow(), 1, 0);
    pEntity()->updateBoundingVolume();
}

namespace
{
// A running named animation gives way to a higher priority, or to the same id and priority.
bool yieldsTo(const VLLogActorImpl& impl, std::uint32_t id, std::uint32_t priority)
{
    // With id 7 at priority 2 running, a request for id 7 at priority 2 restarts it, id 8 at
    // priority 2 is refused, and any id at priority 3 replaces it.
    return impl.namedAnimationPriority_ < priority ||
           (impl.namedAnimationId_ == id && impl.namedAnimationPriority_ == priority);
}
} // namespace

void VLLogActor::playNamedAnimation(const string& name, std::uint32_t id, std::uint32_t priority)
{
    VLLogActorImpl& impl = *pImpl_;
    if (impl.namedAnimationPlaying_ && yieldsTo(impl, id, priority))
        stopNamedAnimation();
    // The flag is tested again because stopNamedAnimation leaves an animation with id 0 running;
    // the new request is then dropped, just like one that lost on priority.
    if (impl.namedAnimationPlaying_ || !hasEntity() || !pEntity()->hasAnimations())
        return;
    haltAnimation();
    W4dEntityAnimation* pAnimation = nullptr;
    if (!findEntityPlan(*pEntity(), name.c_str(), &pAnimation))
        return;
    // The large repetition count keeps it going until it is stopped, and namedAnimationTimed_ set
    // to false keeps stopTimedNamedAnimation from ending it.
    pAnimation->play(pEntity(), worldTimeNow(), 100000, id);
    impl.namedAnimationPlaying_ = true;
    impl.namedAnimationId_ = id;
    impl.namedAnimationPriority_ = priority;
    impl.namedAnimationTimed_ = false;
}

// Answers the length of the play, or 0.0 when the request is refused or the entity lacks the
// animation. The end time kept here is what stopTimedNamedAnimation waits for.
double VLLogActor::playNamedAnimationOnce(const string& name, std::uint32_t id, std::uint32_t priority)
{
    VLLogActorImpl& impl = *pImpl_;
    if (impl.namedAnimationPlaying_ && yieldsTo(impl, id, priority))
        stopNamedAnimation();
    if (impl.namedAnimationPlaying_ || !hasEntity() || !pEntity()->hasAnimations())
        return 0.0;
    W4dEntityAnimation* pAnimation = nullptr;
    if (!findEntityPlan(*pEntity(), name.c_str(), &pAnimation))
        return 0.0;
    // Halted only after the name is found, so a failed request leaves the idle run going.
    haltAnimation();
    const double now = worldTimeNow();
    const double duration = pAnimation->play(pEntity(), now, 1, id);
    impl.namedAnimationPlaying_ = true;
    impl.namedAnimationId_ = id;
    impl.namedAnimationPriority_ = priority;
    impl.namedAnimationEndTime_ = now + duration;
    impl.namedAnimationTimed_ = true;
    return duration;
}

// An animation started with id 0 cannot be ended here. stopTimedNamedAnimation has no such test
// and ends a timed one whatever its id.
void VLLogActor::stopNamedAnimation()
{
    VLLogActorImpl& impl = *pImpl_;
    if (!impl.namedAnimationPlaying_ || impl.namedAnimationId_ == 0)
        return;
    if (hasEntity())
        pEntity()->clearAnimation(impl.namedAnimationId_);
    impl.namedAnimationPlaying_ = false;
}

void VLLogActor::stopTimedNamedAnimation()
{
    VLLogActorImpl& impl = *pImpl_;
    // The playing flag does not fall by itself when the time is up: until a call finds world time
    // strictly past the end, the animation still blocks idle runs and requests that do not outrank
    // it.
    if (!impl.namedAnimationPlaying_ || !impl.namedAnimationTimed_ || !(worldTimeNow() > impl.namedAnimationEndTime_))
        return;
    if (hasEntity())
        pEntity()->clearAnimation(impl.namedAnimationId_);
    impl.namedAnimationPlaying_ = false;
}

bool VLLogActor::namedAnimationPlaying() const
{
    return pImpl_->namedAnimationPlaying_;
}

std::uint32_t VLLogActor::namedAnimationId() const
{
    return pImpl_->namedAnimationId_;
}

std::uint32_t VLLogActor::namedAnimationPriority() const
{
    return pImpl_->namedAnimationPriority_;
}
