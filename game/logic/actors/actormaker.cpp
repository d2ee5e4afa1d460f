/*
 * Turns class names and transforms into entities standing in the level, then wraps each in a
 * physical actor and a logic actor and hands the logic actor to the scenario. The create calls for
 * wizards, mobile and immobile actors check the class first, then look at the session: a client
 * sends a request and makes nothing, while a host or a lone computer builds the entity and passes
 * it to the matching new call. The calls ending in FromNetwork are the receiving side, where world
 * id 0 asks for a new actor that is announced in turn, and another id makes a copy under that id.
 * Checks run before the entity is built, because nothing here removes an entity again once
 * makeEntity has put it in a domain. The scenario, network, game data and model repository are
 * reached through their singletons, so the order of calls on them matters more than any state kept
 * here.
 */
#include "game/logic/actors/actormaker.hpp"
#include "game/logic/scenario/placeofpower.hpp"

#include "game/logic/actors/corpse.hpp"
#include "game/logic/actors/immobileactor.hpp"
#include "game/logic/actors/impl/weaponlinkcheck.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/cameras/cameras.hpp"
#include "game/logic/cameras/motioncontrol.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/controller.hpp"
#include "game/logic/spells/spell.hpp"
#include "game/logic/spells/wizard.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/process.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/services/messagebroker.hpp"
#include "game/logic/services/network.hpp"

#include "base/usererror.hpp"
#include "game/data/classdata.hpp"
#include "game/data/dataparser.hpp"
#include "game/data/immobileactor.hpp"
#include "game/data/mobileactor.hpp"
#include "maths/epsilon.hpp"
#include "maths/eulerangles.hpp"
#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "maths/quaternion.hpp"
#include "maths/transform3d.hpp"
#include "maths/vec3.hpp"
#include "navigation/freepositionfinder.hpp"
#include "navigation/manager.hpp"
#include "navigation/obstaclefilter.hpp"
#include "navigation/terrain.hpp"
#include "network/network.hpp"
#include "terrain/levelingame.hpp"
#include "world/domain.hpp"
#include "world/entity.hpp"
#include "utility/pooledstring.hpp"
#include "world/entityrepository.hpp"

#include <bitset>
#include <cmath>
#include <ostream>
#include <string>

namespace
{
// World ids of actors lie below this.
constexpr std::uint32_t WORLD_ID_LIMIT = 4900;
// The height of a class that gives none, for the free-position search.
constexpr float DEFAULT_CLASS_HEIGHT = 2.0f;

// Worked out anew for each create call. CLIENT makes nothing itself; HOST differs from LOCAL only
// for mobile and immobile actors, which it moves to a free point, while a wizard is made the same
// way in both.
enum class CreationMode
{
    LOCAL,
    HOST,
    CLIENT
};

CreationMode creationMode()
{
    const NetNetwork& network = NetNetwork::instance();
    // The session is tested first, so the host question is put only to a network with an open
    // session.
    if (!network.isSessionOpen())
        return CreationMode::LOCAL;
    return network.isHost() ? CreationMode::HOST : CreationMode::CLIENT;
}

bool isSessionOpen()
{
    return NetNetwork::instance().isSessionOpen();
}

// The error type is set before any text goes to the stream, so the message is written under the
// RECOVERABLE type and not under whichever type was set last.
void reportRecoverable(const std::string& text)
{
    BaseUserError& errors = BaseUserError::instance();
    errors.setErrorType(BaseUserError::RECOVERABLE);
    errors.stream() << text << std::endl;
}

// Looks at all twelve elements, four rows of three, and fails on the first NaN or infinity. The
// calls that take a transform from a peer use it before the numbers reach the ground lookup or an
// entity.
bool isFinite(const MexTransform3d& transform)
{
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 3; ++column)
            if (!std::isfinite(transform.element(row, column)))
                return false;
    return true;
}

// The ground under (x, y): a walkable object's surface there, else the terrain.
float groundHeight(float x, float y)
{
    // Navigation is preferred because its terrain knows walkable objects; the bare level terrain
    // serves when the scenario has no navigation. The 0 for a missing level is not reached from
    // makeEntity, which gives up earlier without a level, nor from findFreePosition, which insists
    // on navigation.
    VLLogScenario& scenario = VLLogScenario::instance();
    if (scenario.hasNavigation())
        return scenario.navigation().terrain().height(x, y);
    const LevelInGame* pLevel = scenario.gameData().level();
    return pLevel ? pLevel->terrainHeight(x, y) : 0.0f;
}

// The rotation that carries the up axis onto the normal; the identity when they are parallel or
// the normal is zero.
MexQuaternion tiltOnto(const MexVec3& normal)
{
    // The axis is up x normal and the angle is the one between them. For the normal (0.6, 0, 0.8)
    // the cross product is (0, 0.6, 0), which normalises to (0, 1, 0), and the angle is about 36.9
    // degrees.
    const MexVec3 up(0.0f, 0.0f, 1.0f);
    MexVec3 axis;
    MexVec3::crossProduct(up, normal, axis);
    const float tolerance = MexEpsilon::instance();
    const float upSquared = up.dotProduct(up);
    const float normalSquared = normal.dotProduct(normal);
    // The squared length of the cross product is upSquared * normalSquared * sin², so this
    // compares the sine of the angle with the tolerance whatever the length of the normal. A zero
    // normal needs its own test, since 0 < 0 is false and the axis could not be normalised. A
    // normal pointing straight down also counts as parallel and gives the identity.
    if (axis.dotProduct(axis) < tolerance * tolerance * upSquared * normalSquared || normalSquared == 0.0f)
        return MexQuaternion();
    axis.normalise();
    return MexQuaternion(axis, up.angleBetween(normal));
}

// The announcement (type 3) of an actor made while a session is open, with its world id, and a
// client's request (type 4) with the maximum hit points as both values; the actor type travels as
// the creation flag.
void announceMobileActor(const VLLogMobileActor& actor)
{
    // The transform is read back from the entity, so peers receive the place where the actor
    // really stands, after any free-position search and ground lookup, and not the one first asked
    // for. Without a session broker nothing is sent.
    if (VLLogMessageBroker* pBroker = VLLogNetwork::instance().sessionBroker())
        pBroker->sendCreateMobileActor(actor.clientData(), static_cast<std::int32_t>(actor.race()),
                                       actor.physicalData().name(), actor.pEntity()->globalTransform(),
                                       actor.hitPoints(), actor.maxHitPoints(),
                                       static_cast<std::uint32_t>(actor.actorType()));
}

// No actor exists on the client at this point, so the message is filled from the arguments of the
// create call and carries no client data.
void requestMobileActor(VLPhysRace race, std::string_view className, const MexTransform3d& transform,
                        std::int32_t maxHitPoints, VLLogActor::ActorType actorType)
{
    if (VLLogMessageBroker* pBroker = VLLogNetwork::instance().sessionBroker())
        pBroker->sendRequestMobileActor(static_cast<std::int32_t>(race), className, transform, maxHitPoints,
                                        maxHitPoints, static_cast<std::uint32_t>(actorType));
}

// A wizard's announcement (type 0) with its world id, hit points and mana.
void announceWizard(const VLLogWizard& wizard)
{
    if (VLLogMessageBroker* pBroker = VLLogNetwork::instance().sessionBroker())
        pBroker->sendCreateWizard(wizard.clientData(), static_cast<std::int32_t>(wizard.race()),
                                  wizard.physicalData().name(), wizard.pEntity()->globalTransform(),
                                  wizard.hitPoints(), wizard.maxHitPoints(), wizard.mana(), wizard.maxMana());
}

// The wizard's spells (type 36), one flag per spell index of its book.
void sendWizardSpells(const VLLogWizard& wizard)
{
    // Spell n sets bit n, so a book with the spells 3 and 40 sends exactly those two bits. An
    // index outside 0 to 511 is left out, because bitset::set throws std::out_of_range for a
    // position past its size.
    std::bitset<512> spells;
    for (const VLLogSpell* pSpell : wizard.spellBook())
        if (pSpell->index() >= 0 && static_cast<std::size_t>(pSpell->index()) < spells.size())
            spells.set(static_cast<std::size_t>(pSpell->index()));
    if (VLLogMessageBroker* pBroker = VLLogNetwork::instance().sessionBroker())
        pBroker->sendWizardSpells(wizard.clientData(), spells);
}

// The same for immobile actors (types 22 and 23).
void announceImmobileActor(const VLLogImmobileActor& actor)
{
    if (VLLogMessageBroker* pBroker = VLLogNetwork::instance().sessionBroker())
        pBroker->sendCreateImmobileActor(actor.clientData(), static_cast<std::int32_t>(actor.race()),
                                         actor.physicalData().name(), actor.pEntity()->globalTransform(),
                                         actor.hitPoints(), actor.maxHitPoints(),
                                         static_cast<std::uint32_t>(actor.actorType()));
}

void requestImmobileActor(VLPhysRace race, std::string_view className, const MexTransform3d& transform,
                          std::int32_t maxHitPoints, VLLogActor::ActorType actorType)
{
    if (VLLogMessageBroker* pBroker = VLLogNetwork::instance().sessionBroker())
        pBroker->sendRequestImmobileActor(static_cast<std::int32_t>(race), className, transform, maxHitPoints,
                                          maxHitPoints, static_cast<std::uint32_t>(actorType));
}

// The transform on the host: the given rotation at a free point near the wanted one (the wanted
// point when the search fails).
MexTransform3d hostPlacement(std::string_view className, const MexTransform3d& transform)
{
    const MexPoint3d wanted = transform.position();
    // Starts as the wanted point and relies on findFreePosition writing its result only on
    // success, which is what makes the wanted point the fallback. After a success the height is
    // that of the ground at the found point.
    MexPoint3d point(wanted.x(), wanted.y(), wanted.z());
    VLLogActorMaker::findFreePosition(className, MexPoint2d(wanted.x(), wanted.y()), &point);
    MexEulerAngles angles;
    transform.rotation(angles);
    return MexTransform3d(angles, point);
}
} // namespace

// A failed check has the side effect of an error report, so callers run it after their silent
// checks and once for each request.
bool VLLogActorMaker::isKnownClass(std::string_view className)
{
    if (VLPhysDataParser::instance().hasClass(className))
        return true;
    reportRecoverable("The class \"" + std::string(className) + "\" is not in the game data: no actor is made");
    return false;
}

// The common first half of the wizard and mobile creation from a peer's message. Id 0 skips the
// in-use test because it stands for an actor that has no id yet; otherwise 4899 passes if it is
// free and 4900 is refused. A bad id or transform is refused without a report, an unknown class
// with one.
W4dEntity* VLLogActorMaker::mobileEntityFromNetwork(std::uint32_t worldId, std::string_view className,
                                                    const MexTransform3d& transform)
{
    const VLLogScenario& scenario = VLLogScenario::instance();
    // A battle whose load failed has no navigation space for a mobile actor's body.
    if (worldId >= WORLD_ID_LIMIT || (worldId != 0 && scenario.hasActor(worldId)) || !isFinite(transform) ||
        !scenario.hasNavigation())
        return nullptr;
    // The class is looked up first, so the weapon links are asked about only for a class the data
    // have. Both tests come before the entity is made, so a refusal leaves nothing behind in the
    // world.
    if (!isKnownClass(className) || !vlLogModelHasWeaponLinks(className))
        return nullptr;
    return makeEntityOnGround(className, transform);
}

// Takes a model name and not a class name, so the game data are not consulted, and the session
// plays no part. The result is not added to the scenario here. It is null only when no level is
// loaded: a model the repository lacks still gives an entity, just without a model.
VLLogPlaceOfPower* VLLogActorMaker::createPlaceOfPower(std::string_view model, const MexTransform3d& transform)
{
    W4dEntity* pEntity = makeEntityOnGround(model, transform);
    return pEntity ? new VLLogPlaceOfPower(pEntity) : nullptr;
}

// The out pointer is cleared before the first check, so it is null on every path that returns
// false.
bool VLLogActorMaker::createWizard(VLLogProcess* pProcess, std::string_view className,
                                   const MexTransform3d& transform, VLLogCharacterData* pCharacter,
                                   VLLogWizard** ppWizard)
{
    *ppWizard = nullptr;
    if (!isKnownClass(className) || !vlLogModelHasWeaponLinks(className))
        return false;
    // The caller gets the same false for a request that was sent as for a refused class. The
    // wizard reaches a client later, through createWizardFromNetwork.
    if (creationMode() == CreationMode::CLIENT)
    {
        if (VLLogMessageBroker* pBroker = VLLogNetwork::instance().sessionBroker())
            pBroker->sendRequestWizard(pProcess->race(), className, transform, pCharacter->maxHitPoints(),
                                       pCharacter->maxHitPoints(), pCharacter->maxMana(), pCharacter->maxMana());
        return false;
    }
    W4dEntity* pEntity = makeEntityOnGround(className, transform);
    if (!pEntity)
        return false;
    *ppWizard = newWizard(pProcess, pEntity, pCharacter);
    return true;
}

// Expects an entity that already stands at its final place, since the wizard is constructed with
// the entity's current global transform.
VLLogWizard* VLLogActorMaker::newWizard(VLLogProcess* pProcess, W4dEntity* pEntity, VLLogCharacterData* pCharacter)
{
    auto* pPhysical = new VLPhysMobileActor(pEntity, static_cast<VLPhysRace>(pProcess->race()));
    auto* pWizard = new VLLogWizard(pProcess, pPhysical, pEntity->globalTransform(), pCharacter);
    VLLogScenario::instance().addActor(pWizard);
    if (isSessionOpen())
    {
        announceWizard(*pWizard);
        // The spell message carries only the client data and the flags, so the announcement, which
        // gives class, race and place, has to go first.
        if (pWizard->isNetworkDriver())
            sendWizardSpells(*pWizard);
    }
    return pWizard;
}

// Serves both a host answering a request (id 0) and a computer copying a wizard announced to it
// (any other id).
VLLogWizard* VLLogActorMaker::createWizardFromNetwork(std::uint32_t worldId, VLPhysRace race,
                                                      std::string_view className, const MexTransform3d& transform,
                                                      VLLogCharacterData* pCharacter, std::int32_t hitPoints,
                                                      std::int32_t mana)
{
    W4dEntity* pEntity = mobileEntityFromNetwork(worldId, className, transform);
    if (!pEntity)
        return nullptr;
    VLLogScenario& scenario = VLLogScenario::instance();
    // The message names a race and not a process, so the process comes from the scenario's own
    // table of races.
    VLLogProcess* pProcess = &scenario.raceProcess(race);
    auto* pPhysical = new VLPhysMobileActor(pEntity, race);
    // The constructor without an id is for a new wizard; the other one keeps the sender's id, so
    // that later messages mean the same actor on every computer.
    VLLogWizard* pWizard =
        worldId == 0 ? new VLLogWizard(pProcess, pPhysical, pEntity->globalTransform(), pCharacter)
                     : new VLLogWizard(worldId, pProcess, pPhysical, pEntity->globalTransform(), pCharacter);
    // Hit points and mana are set before the announcement below because announceWizard reads them
    // back from the wizard. A request with 80 hit points would otherwise be announced with
    // whatever the constructor gave.
    pWizard->setHitPoints(hitPoints, true);
    pWizard->setMana(mana);
    // A copy with its own id was announced by its maker already, so only a new wizard is
    // announced.
    if (worldId == 0)
        announceWizard(*pWizard);
    scenario.addActor(pWizard);
    // This applies to copies as well as to new wizards: the spells are sent by the computer that
    // drives the wizard's race, whichever computer made the wizard first.
    if (pWizard->isNetworkDriver())
    {
        sendWizardSpells(*pWizard);
        VLLogCameras& cameras = VLLogCameras::instance();
        // The current motion control is asked for only when there is a camera and one of them is
        // current; a wizard can arrive before the cameras are set up.
        if (cameras.nCameras() > 0 && cameras.currentCameraIndex() >= 0)
        {
            MexPoint3d position;
            pWizard->position(&position);
            cameras.currentMotionControl().moveTo(position);
        }
    }
    pWizard->placeAtStart();
    return pWizard;
}

// Like createWizard, it clears the out pointer first and answers false both for a refusal and for
// a request sent to the host.
bool VLLogActorMaker::createMobileActor(VLLogProcess* pProcess, std::string_view className,
                                        const MexTransform3d& transform, std::int32_t maxHitPoints,
                                        VLLogActor::ActorType actorType, VLLogMobileActor** ppActor)
{
    *ppActor = nullptr;
    if (!isKnownClass(className) || !vlLogModelHasWeaponLinks(className))
        return false;
    // Read once and kept, so the client test and the choice of placement below work from the same
    // answer.
    const CreationMode mode = creationMode();
    if (mode == CreationMode::CLIENT)
    {
        requestMobileActor(static_cast<VLPhysRace>(pProcess->race()), className, transform, maxHitPoints, actorType);
        return false;
    }
    // A host may shift x and y to a free point, while local play keeps them as given. In both
    // cases makeEntityOnGround then sets the height, so a wish for (10, 20, 5) in local play ends
    // at (10, 20) on the ground there.
    const MexTransform3d placed = mode == CreationMode::HOST ? hostPlacement(className, transform) : transform;
    W4dEntity* pEntity = makeEntityOnGround(className, placed);
    if (!pEntity)
        return false;
    *ppActor = newMobileActor(pProcess, pEntity, maxHitPoints, actorType);
    return *ppActor != nullptr;
}

// Works on any entity that is already placed, and takes race and process from the caller without
// looking at the class again.
VLLogMobileActor* VLLogActorMaker::newMobileActor(VLLogProcess* pProcess, W4dEntity* pEntity,
                                                  std::int32_t maxHitPoints, VLLogActor::ActorType actorType)
{
    auto* pPhysical = new VLPhysMobileActor(pEntity, static_cast<VLPhysRace>(pProcess->race()));
    auto* pActor = new VLLogMobileActor(pProcess, pPhysical, pEntity->globalTransform(), actorType);
    VLLogScenario::instance().addActor(pActor);
    // Must come before the announcement, which reads the hit points back from the actor.
    pActor->setMaxHitPoints(maxHitPoints);
    if (isSessionOpen())
        announceMobileActor(*pActor);
    return pActor;
}

// Mirrors createWizardFromNetwork without mana, spells, camera or start placement. The position
// from the message is used without a free-position search; only its height is replaced by the
// ground's.
VLLogMobileActor* VLLogActorMaker::createMobileActorFromNetwork(std::uint32_t worldId, VLPhysRace race,
                                                                std::string_view className,
                                                                const MexTransform3d& transform,
                                                                std::int32_t hitPoints, std::int32_t maxHitPoints,
                                                                VLLogActor::ActorType actorType)
{
    W4dEntity* pEntity = mobileEntityFromNetwork(worldId, className, transform);
    if (!pEntity)
        return nullptr;
    VLLogScenario& scenario = VLLogScenario::instance();
    VLLogProcess* pProcess = &scenario.raceProcess(race);
    auto* pPhysical = new VLPhysMobileActor(pEntity, race);
    VLLogMobileActor* pActor =
        worldId == 0 ? new VLLogMobileActor(pProcess, pPhysical, pEntity->globalTransform(), actorType)
                     : new VLLogMobileActor(worldId, pProcess, pPhysical, pEntity->globalTransform(), actorType);
    // Both values are in place before a new actor is announced, so the peers receive the hit
    // points of the request.
    pActor->setMaxHitPoints(maxHitPoints);
    pActor->setHitPoints(hitPoints, true);
    if (worldId == 0)
        announceMobileActor(*pActor);
    scenario.addActor(pActor);
    return pActor;
}

// Makes no entity: the new actor takes over the one its physical actor already has, along with its
// place. That is why there is no class check, ground lookup or client branch; the creature is made
// on whichever computer calls and is announced if a session is open.
VLLogMobileActor* VLLogActorMaker::createRaisedCreature(VLLogProcess* pProcess, VLPhysActor* pPhysicalActor,
                                                        VLLogActor::ActorType actorType, float healthFraction)
{
    auto* pMobile = dynamic_cast<VLPhysMobileActor*>(pPhysicalActor);
    // The cast gives null for a null pointer as well as for an actor that is not mobile, so both
    // end here, as does a mobile actor without its class data.
    if (!pMobile || !pMobile->mobileObjectData())
        return nullptr;
    const MexTransform3d start = pMobile->entity().globalTransform();
    auto* pActor = new VLLogMobileActor(pProcess, pMobile, start, actorType);
    // The fresh actor still has its constructor's maximum, which is scaled here: 75 with a
    // fraction of 0.5 gives 37.5 and so 37. Truncation can reach 0, as 1 with 0.5 does. Set before
    // the announcement, which sends the result.
    pActor->setMaxHitPoints(static_cast<std::int32_t>(std::trunc(pActor->maxHitPoints() * healthFraction)));
    VLLogScenario& scenario = VLLogScenario::instance();
    scenario.addActor(pActor);
    const VLPhysRace race = pActor->race();
    // A race may have no controller, and a controller no wizard, so both are asked before the
    // wizard is fetched. Otherwise no master is set here.
    if (scenario.raceHasController(race) && scenario.raceController(race).hasWizard())
        pActor->setMasterWizard(static_cast<VLLogWizard*>(scenario.raceController(race).wizard()));
    if (isSessionOpen())
        announceMobileActor(*pActor);
    return pActor;
}

// Follows createMobileActor step by step, except that the model needs no weapon links.
bool VLLogActorMaker::createImmobileActor(VLLogProcess* pProcess, std::string_view className,
                                          const MexTransform3d& transform, std::int32_t maxHitPoints,
                                          VLLogActor::ActorType actorType, VLLogImmobileActor** ppActor)
{
    *ppActor = nullptr;
    if (!isKnownClass(className))
        return false;
    const CreationMode mode = creationMode();
    if (mode == CreationMode::CLIENT)
    {
        requestImmobileActor(static_cast<VLPhysRace>(pProcess->race()), className, transform, maxHitPoints, actorType);
        return false;
    }
    // The free-position search covers immobile classes of the type ARTIFACT only; for another
    // immobile type it fails and the host uses the wanted point.
    const MexTransform3d placed = mode == CreationMode::HOST ? hostPlacement(className, transform) : transform;
    W4dEntity* pEntity = makeEntityOnGround(className, placed);
    if (!pEntity)
        return false;
    *ppActor = newImmobileActor(pProcess, pEntity, maxHitPoints, actorType);
    return *ppActor != nullptr;
}

VLLogImmobileActor* VLLogActorMaker::newImmobileActor(VLLogProcess* pProcess, W4dEntity* pEntity,
                                                      std::int32_t maxHitPoints, VLLogActor::ActorType actorType)
{
    auto* pPhysical = new VLPhysImmobileActor(pEntity, static_cast<VLPhysRace>(pProcess->race()));
    auto* pActor = new VLLogImmobileActor(pProcess, pPhysical, pEntity->globalTransform(), actorType);
    VLLogScenario::instance().addActor(pActor);
    pActor->setMaxHitPoints(maxHitPoints);
    if (isSessionOpen())
        announceImmobileActor(*pActor);
    return pActor;
}

// Does its own checks instead of using mobileEntityFromNetwork, because an immobile actor needs
// neither navigation nor weapon links.
VLLogImmobileActor* VLLogActorMaker::createImmobileActorFromNetwork(std::uint32_t worldId, VLPhysRace race,
                                                                    std::string_view className,
                                                                    const MexTransform3d& transform,
                                                                    std::int32_t hitPoints, std::int32_t maxHitPoints,
                                                                    VLLogActor::ActorType actorType)
{
    VLLogScenario& scenario = VLLogScenario::instance();
    if (worldId >= WORLD_ID_LIMIT || (worldId != 0 && scenario.hasActor(worldId)) || !isFinite(transform))
        return nullptr;
    if (!isKnownClass(className))
        return nullptr;
    // An announced transform already holds the final height of the sender's entity. Looking up the
    // ground again could put the copy at another height than the original.
    W4dEntity* pEntity = makeEntityAtGivenHeight(className, transform);
    if (!pEntity)
        return nullptr;
    VLLogProcess* pProcess = &scenario.raceProcess(race);
    auto* pPhysical = new VLPhysImmobileActor(pEntity, race);
    VLLogImmobileActor* pActor =
        worldId == 0 ? new VLLogImmobileActor(pProcess, pPhysical, pEntity->globalTransform(), actorType)
                     : new VLLogImmobileActor(worldId, pProcess, pPhysical, pEntity->globalTransform(), actorType);
    // The host serving a request announces the actor with the hit points it was made with.
    if (worldId == 0)
        announceImmobileActor(*pActor);
    scenario.addActor(pActor);
    pActor->setMaxHitPoints(maxHitPoints);
    pActor->setHitPoints(hitPoints);
    return pActor;
}

// Makes no new entity and does not add the corpse to the scenario; both are left to the caller.
VLLogCorpse* VLLogActorMaker::createCorpse(VLPhysActor* pPhysicalActor, VLLogActor::ActorType actorType)
{
    return new VLLogCorpse(pPhysicalActor, actorType);
}

W4dEntity* VLLogActorMaker::makeEmptyEntity(const MexTransform3d& transform)
{
    return makeEntity("", transform, false, false);
}

// All entities of the maker come from here. The two flags are independent: one chooses where the
// height comes from, the other where the rotation comes from. The result is null only when no
// level is loaded.
W4dEntity* VLLogActorMaker::makeEntity(std::string_view name, const MexTransform3d& transform, bool keepHeight,
                                       bool alignToGround)
{
    const LevelInGame* pLevel = VLLogScenario::instance().gameData().level();
    if (!pLevel)
    {
        reportRecoverable("No level is loaded: no entity \"" + std::string(name) + "\" is made");
        return nullptr;
    }
    const MexPoint3d position = transform.position();
    const float x = position.x();
    const float y = position.y();
    W4dDomain* pDomain = pLevel->domainAt(x, y);
    // Starts at zero so that tiltOnto gives the identity should the terrain leave the normal
    // unset.
    MexVec3 normal(0.0f, 0.0f, 0.0f);
    // Called for the normal alone; the height it returns is dropped because a walkable object may
    // lie above the terrain. An aligned entity on such an object therefore tilts with the terrain
    // beneath it.
    pLevel->terrainHeight(x, y, &normal);
    const float z = keepHeight ? position.z() : groundHeight(x, y);

    W4dEntity* pEntity = nullptr;
    if (!name.empty())
    {
        W4dEntityRepository& repository = W4dEntityRepository::instance();
        const string model(name);
        CtlCountedPtr<W4dEntity> prototype;
        // The model is loaded before its prototype is asked for; an unset prototype afterwards
        // means that the repository cannot supply it. The counted pointer holds the prototype
        // while it is being copied.
        repository.ensureLoaded(model);
        repository.prototypeEntity(&prototype, model);
        if (prototype.isSet())
            pEntity = new W4dEntity(*prototype, pDomain, MexTransform3d());
        else
            reportRecoverable("The model repository has no model \"" + std::string(name) +
                              "\": an entity without a model stands in its place");
    }
    // Reached with an empty name and with a missing model, so callers get a usable entity in both
    // cases.
    if (!pEntity)
        pEntity = new W4dEntity(pDomain, MexTransform3d());

    // The entity was made with a default transform and gets its place only now. Just the rotation
    // and the position are rebuilt, from Euler angles or from the tilt, so anything else in the
    // given transform is not carried over.
    MexTransform3d global;
    if (alignToGround)
        global = MexTransform3d(tiltOnto(normal), MexPoint3d(x, y, z));
    else
    {
        MexEulerAngles angles;
        transform.rotation(angles);
        global = MexTransform3d(angles, MexPoint3d(x, y, z));
    }
    pEntity->globalTransform(global);
    // Makes the entity answer to the name that was asked for, also when it has no model or its
    // prototype is called something else. An entity that already has the name is left alone.
    if (std::string_view(pEntity->name().text().c_str()) != name)
        pEntity->name(name);
    return pEntity;
}

W4dEntity* VLLogActorMaker::makeEntityOnGround(std::string_view name, const MexTransform3d& transform)
{
    return makeEntity(name, transform, false, false);
}

W4dEntity* VLLogActorMaker::makeEntityAtGivenHeight(std::string_view name, const MexTransform3d& transform)
{
    return makeEntity(name, transform, true, false);
}

W4dEntity* VLLogActorMaker::makeEntityOnGroundAligned(std::string_view name, const MexTransform3d& transform)
{
    return makeEntity(name, transform, false, true);
}

// Gathers clearance, height and attributes from the class data, then lets the navigation search
// around the wanted point. An unknown class or a scenario without navigation fails before any
// search.
bool VLLogActorMaker::findFreePosition(std::string_view className, const MexPoint2d& wanted, MexPoint3d* pPoint)
{
    const VLPhysDataParser& parser = VLPhysDataParser::instance();
    const VLPhysObjectData* pData = parser.objectData(className);
    VLLogScenario& scenario = VLLogScenario::instance();
    if (!pData || !scenario.hasNavigation())
        return false;
    float clearance = 0.0f;
    // The clearance lies in different data for immobile and mobile classes, so the type decides
    // which record to fetch.
    switch (pData->actorType())
    {
    case ARTIFACT:
    {
        const VLPhysImmobileObjectData* pImmobile = parser.immobileObjectData(className);
        if (!pImmobile)
            return false;
        clearance = pImmobile->clearance();
        break;
    }
    case WIZARD:
    case CREATURE:
    {
        const VLPhysMobileObjectData* pMobile = parser.mobileObjectData(className);
        if (!pMobile)
            return false;
        clearance = pMobile->interactionClearance();
        break;
    }
    // Other types give no clearance to search with, so the search fails and the caller keeps its
    // own point.
    default:
        return false;
    }
    const float height = pData->hasHeight() ? pData->height() : DEFAULT_CLASS_HEIGHT;

    NavFreePositionFinder finder(scenario.navigation());
    finder.setKeepOffLargeObstacles(true);
    // Two filters form one chain, attributes first and the height-based clearance behind it. The
    // chain has to be complete and handed to the finder before find is called.
    CtlCountedPtr<NavObstacleFilter> attributes(new NavAttributeFilter(pData->attributes()));
    attributes->setNext(CtlCountedPtr<NavObstacleFilter>(new NavClearanceFilter(height, false)));
    finder.obstacleFilter_ = attributes;
    // The result goes to a local first, so the caller's point stays untouched on failure;
    // hostPlacement depends on that.
    MexPoint2d found;
    if (!finder.find(wanted, clearance, NavFreePositionFinder::ALL_ACTORS, found))
        return false;
    *pPoint = MexPoint3d(found.x(), found.y(), groundHeight(found.x(), found.y()));
    return true;
}

// The maker has no data members, so its address is all there is to print between the words.
std::ostream& operator<<(std::ostream& out, const VLLogActorMaker& maker)
{
    const void* pAddress = &maker;
    return out << "VLLogActorMaker " << pAddress << " start\n"
               << "VLLogActorMaker " << pAddress << " end\n";
}
