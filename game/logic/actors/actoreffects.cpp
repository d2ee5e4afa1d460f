// Models attached to an actor's entity for a while: their placement on it, their animation and
// who deletes them, the simple head effect, the pick-up's pings, and the magic resistance flash. Attached models and their lifetimes read
// simulation time; the flash's deletion reads world time.

#include "game/logic/actors/actor.hpp"

#include "game/logic/actors/actorevent.hpp"
#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/handheldobject.hpp"
#include "game/logic/actors/impl/actorimpl.hpp"
#include "game/logic/cameras/cameras.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/helpers.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/services/messagebroker.hpp"
#include "game/logic/services/network.hpp"

#include "game/data/entityplans.hpp"
#include "game/data/handheldobjectdata.hpp"
#include "game/data/objectdata.hpp"
#include "maths/eulerangles.hpp"
#include "render/boundingvolume.hpp"
#include "maths/transform3d.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "terrain/levelingame.hpp"
#include "world/animationtable.hpp"
#include "world/deletionqueue.hpp"
#include "world/domain.hpp"
#include "world/entity.hpp"
#include "world/entityrepository.hpp"
#include "world/timedattachments.hpp"

#include <algorithm>

namespace
{
// Above the top of the actor.
constexpr float pingLift = 0.8f;
// Passed as zShift, so it adds to the actor's height rather than replacing it.
constexpr float useEffectLift = 0.8f;
// An object takes this long to pass into an inventory.
constexpr double inventoryTransferTime = 1.0;

double simulationNow()
{
    return SimManager::instance().simTime().time();
}
} // namespace

// Gives the placement relative to the actor's entity. Mode 0 puts the model at the actor's full
// height, mode 2 at half of it, and another mode at the entity's origin; zShift is added
// afterwards. For a height of 2.0 and a zShift of 0.8, mode 0 gives 2.81, mode 2 gives 1.81 and
// mode 1 gives 0.81.
MexTransform3d VLLogActor::effectPlacement(std::int32_t mode, float zShift, bool flat) const
{
    float h = 0.0f;
    if (mode == 0 || mode == 2)
    {
        const VLPhysObjectData& data = physicalData();
        // A height from the class data wins over the top of the bounding box. With neither a
        // height nor an entity, h stays 0.
        if (data.hasHeight())
            h = data.height();
        else if (hasEntity())
            h = pEntity()->boundingVolume().box().maxCorner().z();
        if (mode == 2)
            h *= 0.5f;
    }
    // The shift comes after the halving above, so mode 2 halves the height alone.
    h += zShift + 0.01f;
    const MexPoint3d lift(0.0f, 0.0f, h);
    if (flat)
        return MexTransform3d(lift);
    // The attached model also takes on the entity's own rotation, so the entity's azimuth is
    // subtracted to leave it facing along the view heading. With a view heading of 1.5 and an
    // azimuth of 0.5, the turn is 1.0 and both together give 1.5. The turn is worked out once,
    // here, and does not follow later camera moves.
    MexRadians turn(0.0f);
    VLLogCameras& cameras = VLLogCameras::instance();
    if (cameras.nCameras() != 0 && hasEntity())
    {
        MexEulerAngles own;
        pEntity()->globalTransform().rotation(own);
        turn = MexRadians(float(cameras.viewHeading()) - float(own.azimuth()));
    }
    return MexTransform3d(MexEulerAngles(turn, MexRadians(0.0f), MexRadians(0.0f)), lift);
}

// Makes the model, hangs it on the entity, starts the animation and then settles who deletes it.
// Ownership 0 makes it the actor's simple head effect, removed by a scheduled event; 2 leaves it
// to the caller; another value gives it to the deletion queue. A non-null result is returned for
// ownership 2 alone, so null does not mean that nothing was shown.
W4dEntity* VLLogActor::attachEffectEntity(std::string_view modelName, std::string_view animationName, double lifetime,
                                          const MexTransform3d& placement, std::uint32_t repetitions, bool counted,
                                          std::int32_t ownership)
{
    if (!hasEntity())
        return nullptr;
    // The old head effect must go before the new removal is scheduled: its own pending removal
    // would otherwise delete the new model too early. It goes even if the new model then cannot be
    // made.
    if (ownership == 0 && hasSimpleHeadEffect())
        dropSimpleHeadEffect();
    W4dEntity* pModel = VLLogActorMaker::makeEntityOnGround(modelName, pEntity()->globalTransform());
    if (!pModel)
        return nullptr;
    pModel->attachTo(pEntity(), placement);
    const double now = simulationNow();
    W4dEntityAnimation* pAnimation = nullptr;
    if (pModel->hasAnimations() && findEntityPlan(*pModel, animationName, &pAnimation))
    {
        // A counted effect lives exactly as long as its repetitions: 3 of an animation of 0.5
        // seconds give 1.5. If the animation is not found, the lifetime passed in stays.
        if (counted)
            lifetime = static_cast<double>(repetitions) * pAnimation->duration();
        pAnimation->play(pModel, now, counted ? repetitions : 9999, 1);
    }
    // Neither an event nor the queue knows this model, so the caller has to delete it.
    if (ownership == 2)
        return pModel;
    if (ownership == 0)
    {
        // The actor keeps the pointer so that a later effect or the scheduled event can delete the
        // model.
        impl().pHeadEffect_ = pModel;
        VLLogActorEvent::schedule(lifetime, this, REMOVE_SIMPLE_HEAD_EFFECT);
        return nullptr;
    }
    W4dDeletionQueue::instance().add(pModel, now + lifetime);
    return nullptr;
}

void VLLogActor::showHeadEffect(std::string_view modelName, std::string_view animationName, float zShift, bool flat)
{
    attachEffectEntity(modelName, animationName, 0.0, effectPlacement(0, zShift, flat), 1, true, 0);
}

void VLLogActor::removeSimpleHeadEffect()
{
    // Deleting null does nothing, so this may run when no effect is shown. Clearing the pointer
    // keeps a second call from deleting the model twice.
    delete impl().pHeadEffect_;
    impl().pHeadEffect_ = nullptr;
}

void VLLogActor::dropSimpleHeadEffect()
{
    // This notice makes a pending removal event for the old model disarm itself;
    // removeSimpleHeadEffect() alone sends none.
    notifyObservers(1, HEAD_EFFECT_REPLACED);
    removeSimpleHeadEffect();
}

bool VLLogActor::hasSimpleHeadEffect() const
{
    return impl().pHeadEffect_ != nullptr;
}

void VLLogActor::showUseEffect(std::string_view modelName)
{
    showHeadEffect(modelName, "use", useEffectLift, true);
}

void VLLogActor::createHeadPing()
{
    // With callerOwns false the ping goes to the deletion queue, so it neither replaces the simple
    // head effect nor has to be deleted by anyone here.
    attachEffect("collect_item_ping", "collect_item", 0, pingLift, 1, true, false);
}

void VLLogActor::showPickUpEffect(const VLLogHandHeldObject& object)
{
    createHeadPing();
    // This gives max(0.5, 1.0 - 0.2) = 0.8 seconds for the object's model; the second ping follows
    // at 0.7, just before the model goes.
    const double seconds = std::max(0.5, inventoryTransferTime - 0.2);
    showTimedEffect(object.typeData().name().c_str(), seconds);
    VLLogActorEvent::schedule(seconds - 0.1, this, CREATE_HEAD_PING);
}

// Plays no animation: the model hangs above the actor, turned to the view, until the deletion
// queue removes it.
void VLLogActor::showTimedEffect(std::string_view modelName, double seconds)
{
    if (!hasEntity())
        return;
    W4dEntity* pModel = VLLogActorMaker::makeEntityOnGround(modelName, pEntity()->globalTransform());
    if (!pModel)
        return;
    pModel->attachTo(pEntity(), effectPlacement(0, pingLift, false));
    W4dDeletionQueue::instance().add(pModel, simulationNow() + seconds);
}

W4dEntity* VLLogActor::attachEffect(std::string_view modelName, std::string_view animationName, std::int32_t mode,
                                    float zShift, std::uint32_t repetitions, bool flat, bool callerOwns)
{
    return attachEffectEntity(modelName, animationName, 0.0, effectPlacement(mode, zShift, flat), repetitions, true,
                              callerOwns ? 2 : 1);
}

W4dEntity* VLLogActor::playMagicResistanceEffect()
{
    // Ownership 2 keeps the flash out of the deletion queue for now, so that it can be moved and
    // timed below.
    W4dEntity* pFlash =
        attachEffectEntity("magic_resistance", "magic_resistance", 0.0, effectPlacement(0, 0.0f, false), 1, true, 2);
    if (!pFlash)
        return nullptr;
    bool moved = false;
    if (hitPoints() == 0)
    {
        // The flash outlives the dying actor's entity.
        if (const LevelInGame* pLevel = VLLogScenario::instance().gameData().level())
        {
            // The position is read while the flash still hangs on the actor, and it selects the
            // terrain domain that takes the flash over.
            const MexPoint3d at = pFlash->globalTransform().position();
            if (W4dDomain* pDomain = pLevel->domainAt(at.x(), at.y()))
            {
                pFlash->attachTo(pDomain);
                moved = true;
            }
        }
    }
    W4dEntityAnimation* pAnimation = nullptr;
    // The animation is already running; it is looked up again only for its duration. A flash
    // without one that stayed on the actor is not queued here.
    if (pFlash->hasAnimations() && findEntityPlan(*pFlash, "magic_resistance", &pAnimation))
        W4dDeletionQueue::instance().add(pFlash, worldTimeNow() + pAnimation->duration());
    else if (moved)
        // Nothing else would ever delete a flash that left the actor.
        W4dDeletionQueue::instance().add(pFlash, worldTimeNow());
    // A queued flash is deleted by the queue, so a caller must not delete it or keep the pointer
    // beyond its duration.
    return pFlash;
}

// Shows the flames here if the actor has an entity and, separately, tells the session about them.
// The message goes out even when nothing could be shown on this machine.
void VLLogActor::showFlames(double duration, double flameTime, std::string_view flameModel, double intensity,
                            const MexPoint3d& position)
{
    if (hasEntity())
    {
        const string name{std::string(flameModel)};
        W4dEntityRepository& repository = W4dEntityRepository::instance();
        // The model is loaded before its prototype is asked for; if the prototype is still unset,
        // no flames are attached.
        repository.ensureLoaded(name);
        CtlCountedPtr<W4dEntity> prototype;
        repository.prototypeEntity(&prototype, name);
        if (prototype.isSet())
            w4dAttachAtAttachmentPoints(*pEntity(), *prototype, duration, flameTime, "burn", position, intensity);
    }
    if (VLLogMessageBroker* pBroker = VLLogNetwork::instance().sessionBroker(); pBroker && isNetworkDriver())
        pBroker->sendBurnEffect(clientData(), duration, flameTime, intensity, position, flameModel);
}
