/*
 * Runs a place of power: a simulation actor that lets an actor standing close by occupy it and
 * pays out mana over time. update drives it, going to occupiedStep or freeStep and then letting
 * updateState swap the model to match. setOccupier and releaseOccupier keep the attachment and the
 * actor's flag in step with the occupier pointer and tell the session when this machine is its
 * host. By distance, only a machine for which ownsWorld holds picks an occupier or drops one that
 * walked out. New places and loaded ones both pass through joinWorld.
 */
#include "game/logic/scenario/placeofpower.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/scenario/controller.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/localactorstracker.hpp"
#include "game/logic/scenario/navracehandler.hpp"
#include "game/logic/scenario/process.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/scenarioreading.hpp"
#include "game/logic/scenario/strategiczone.hpp"
#include "game/logic/services/messagebroker.hpp"
#include "game/logic/services/network.hpp"
#include "game/logic/spells/wizard.hpp"

#include "utility/textutilities.hpp"
#include "base/usererror.hpp"
#include "game/data/aiprofile.hpp"
#include "game/data/classdata.hpp"
#include "game/data/dataparser.hpp"
#include "game/data/generaldata.hpp"
#include "maths/basicrandom.hpp"
#include "maths/transform3d.hpp"
#include "navigation/immobilesight.hpp"
#include "navigation/obstacle.hpp"
#include "navigation/shapetable.hpp"
#include "navigation/sphereslice.hpp"
#include "network/network.hpp"
#include "persistence/persistence.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "utility/linetokeniser.hpp"
#include "utility/pooledstring.hpp"
#include "world/entity.hpp"

#include <cmath>
#include <cstdio>
#include <ostream>

namespace
{
double simNow()
{
    return SimManager::instance().simTime().time();
}

// The data hold the squared distance, so the root gives the radius: 100 means 10.
float attractionRadius()
{
    return std::sqrt(VLPhysDataParser::instance().generalData().placeOfPowerAttractionDistance());
}

float activationRadius()
{
    return std::sqrt(VLPhysDataParser::instance().generalData().placeOfPowerActivationDistance());
}

// The race's computer profile; null for a race that is not a computer race with one.
const VLPhysAIProfile* computerProfile(std::int32_t race)
{
    const VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    if (race < 0 || race > 8)
        return nullptr;
    const VLLogIRace& entry = scenario.race(race);
    return entry.type() == VLLogRaceType::AI ? entry.aiProfile() : nullptr;
}

// Null without an open session or on a machine that is not the host, so callers then send nothing.
VLLogMessageBroker* hostBroker()
{
    const NetNetwork& network = NetNetwork::instance();
    if (!network.isSessionOpen() || !network.isHost())
        return nullptr;
    return VLLogNetwork::instance().sessionBroker();
}

void flagMeshes(W4dEntity& entity)
{
    entity.meshInstanceFlag(true, 1);
}
} // namespace

// Unlike hostBroker's test, this also holds without a session, when the machine runs the world
// alone.
bool VLLogPlaceOfPower::ownsWorld()
{
    const NetNetwork& network = NetNetwork::instance();
    return !network.isSessionOpen() || network.isHost();
}

VLLogPlaceOfPower::VLLogPlaceOfPower(W4dEntity* pEntity)
    : SimActor(&VLLogScenario::instance().neutralProcess(), pEntity), pEntity_(pEntity)
{
    joinWorld();
}

VLLogPlaceOfPower::VLLogPlaceOfPower(PerConstructor) : SimActor(PerConstructor{})
{
}

// Needs pEntity_ set and standing at its final position, because the tracker, the obstacle and the
// sight are built from it. The radii must be known before the tracker is made.
void VLLogPlaceOfPower::joinWorld()
{
    flagMeshes(*pEntity_);
    radius_ = attractionRadius();
    innerRadius_ = activationRadius();
    const MexPoint3d& at = pEntity_->globalTransform().position();
    pTracker_ = new VLLogILocalActorsTracker(0, MexPoint2d(at.x(), at.y()), radius_, innerRadius_, 1);
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    if (scenario.hasNavigation())
    {
        // The circle is made with 2.0 times the inner radius, so an inner radius of 3 gives 6, and
        // stays disabled until setObstacleEnabled turns it on.
        pObstacle_ = new NavCircleObstacle(scenario.navigation(), 0.0f, 0.0f, 2.0f * innerRadius_, 0.0f, 5.0f,
                                           pEntity_->globalTransform(), 0);
        pObstacle_->setEnabled(false);
    }
    scenario.addPlaceOfPower(this);
    if (scenario.hasNavigation())
        pSight_ = new NavImmobileSight(pEntity_, scenario.navigation(), 0);
}

void VLLogPlaceOfPower::setObstacleEnabled(bool enabled)
{
    if (pObstacle_)
        pObstacle_->setEnabled(enabled);
}

VLLogPlaceOfPower::~VLLogPlaceOfPower()
{
    delete pSight_;
    if (pOccupier_)
        releaseOccupier();
    delete pTracker_;
    delete pObstacle_;
    delete pFloor_;
    delete pVisual_;
    // pEntity_ is set just before joinWorld on both ways in, so null means that the place was
    // never added to the scenario.
    if (pEntity_)
        VLLogScenarioImpl::instance().removePlaceOfPower(this);
}

bool VLLogPlaceOfPower::isOccupiedBy(const VLLogActor& actor) const
{
    return pOccupier_ && pOccupier_->clientData() == actor.clientData();
}

bool VLLogPlaceOfPower::isHeldByRace(std::int32_t race) const
{
    return pOccupier_ && pOccupier_->race() == race;
}

bool VLLogPlaceOfPower::isInRange(const MexPoint2d& point) const
{
    return pTracker_->isInRange(MexPoint3d(point.x(), point.y(), 0.0f));
}

bool VLLogPlaceOfPower::isInInnerRange(const MexPoint2d& point) const
{
    return pTracker_->isInInnerRange(MexPoint3d(point.x(), point.y(), 0.0f));
}

void VLLogPlaceOfPower::setWorldId(std::uint32_t id)
{
    worldId_ = id;
    clientData(id);
}

// Called through atItemEnd, because the zone may be filled in only after the place that points to
// it. The zone must point back to this place, as createFromLine links them; after a failure the
// pointer is cleared, so nothing follows it into a half-read zone.
void VLLogPlaceOfPower::checkZoneLink(PerIstream& in, void* pContext)
{
    auto& place = *static_cast<VLLogPlaceOfPower*>(pContext);
    if (!in.failed() && place.pZone_ && place.pZone_->placeOfPower() != &place)
        in.fail("a saved place of power's zone names another place");
    if (in.failed())
        place.pZone_ = nullptr;
}

MexPoint3d VLLogPlaceOfPower::position() const
{
    return pEntity_->globalTransform().position();
}

MexPoint2d VLLogPlaceOfPower::centre() const
{
    return MexPoint2d(position().x(), position().y());
}

std::optional<VLLogPlaceOfPowerLine> VLLogPlaceOfPower::readPlaceLine(const UtlLineTokeniser& tokeniser)
{
    VLLogPlaceOfPowerLine placeLine;
    const auto& tokens = tokeniser.tokens();
    // Two shapes pass: six tokens, such as "place_of_power position 10 20
    // minimum_recommended_military_strength 300", or eight with "floor_type" and a name after
    // them.
    const bool shape = (tokens.size() == 6 || (tokens.size() == 8 && tokens[6] == "floor_type")) &&
                       tokens[0] == "place_of_power" && tokens[1] == "position" &&
                       tokens[4] == "minimum_recommended_military_strength";
    if (!shape)
    {
        // Kept: the place is still made, at the defaults.
        BaseUserError& errors = BaseUserError::instance();
        errors.setErrorType(BaseUserError::WARNING);
        errors.stream() << tokeniser.fileName() << " line " << tokeniser.lineNumber()
                        << ": \"place_of_power\" line of another shape: a place at (0, 0) of strength 200" << std::endl;
        return placeLine;
    }
    // An infinite place would reach the navigation grid.
    float strength = 0.0f;
    // The strength is read as a float only for its check; the number kept comes from
    // vlLogScenarioNumber. When one of the three is refused no line is answered, and
    // readRandomGroup then makes no place at all.
    if (!vlLogScenarioFloat(tokeniser, tokens[2], placeLine.x) || !vlLogScenarioFloat(tokeniser, tokens[3], placeLine.y) ||
        !vlLogScenarioFloat(tokeniser, tokens[5], strength))
        return std::nullopt;
    placeLine.minimumStrength = vlLogScenarioNumber(tokens[5]);
    if (tokens.size() == 8)
        placeLine.floorType = tokens[7];
    return placeLine;
}

VLLogPlaceOfPower* VLLogPlaceOfPower::createFromLine(const VLLogPlaceOfPowerLine& placeLine)
{
    auto* pPlace = VLLogActorMaker::createPlaceOfPower("placeofpower", MexTransform3d(MexPoint3d(placeLine.x, placeLine.y, 0.0f)));
    if (!pPlace)
        return nullptr;
    char name[96];
    std::snprintf(name, sizeof name, "popzone(%.3g,%.3g)", static_cast<double>(placeLine.x), static_cast<double>(placeLine.y));
    utlReportInformation((string("Created POP Zone named: '") + name + "'\n").c_str());
    auto* pZone = new VLLogIRoundStrategicZone(MexPoint2d(placeLine.x, placeLine.y), pPlace->radius_,
                                               static_cast<float>(placeLine.minimumStrength), string(name));
    pZone->setPlaceOfPower(pPlace);
    pPlace->setZone(pZone);
    pPlace->makeFloor(placeLine.floorType);
    return pPlace;
}

void VLLogPlaceOfPower::makeFloor(const string& floorType)
{
    delete pFloor_;
    pFloor_ = nullptr;
    // Kept even when no floor is made, because perWrite saves the name. The pointer is cleared
    // above, so the early return leaves no dangling floor.
    floorType_ = floorType;
    const VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    if (floorType.empty() || !scenario.hasNavigation())
        return;
    pFloor_ = VLPhysDataParser::instance().popShapes().make(floorType, scenario.navigation(), position());
}

ctl_vector<VLLogPlaceOfPower*> VLLogPlaceOfPower::readRandomGroup(UtlLineTokeniser& tokeniser,
                                                                  const VLLogGameData& gameData, bool& refused)
{
    refused = false;
    MexBasicRandom random;
    // In a session the generator starts from the game data's seed, so machines with equal data and
    // candidates draw the same places.
    if (NetNetwork::instance().isSessionOpen())
        random = MexBasicRandom(gameData.randomSeed());
    ctl_vector<VLLogPlaceOfPowerLine> candidates;
    while (!tokeniser.finished())
    {
        tokeniser.parseNextLine();
        if (tokeniser.finished() || tokeniser.tokens().empty())
            continue;
        const string& first = tokeniser.tokens()[0];
        if (first == "}")
            break;
        if (first != "place_of_power")
            continue;
        const std::optional<VLLogPlaceOfPowerLine> placeLine = readPlaceLine(tokeniser);
        if (placeLine)
            candidates.push_back(*placeLine);
        // One refused line rejects the group, but reading goes on to the closing brace so that the
        // tokeniser stands at the group's end.
        refused = refused || !placeLine;
    }
    if (refused)
        return {};
    return createShare(std::move(candidates), gameData.placesOfPower(), random);
}

ctl_vector<VLLogPlaceOfPower*> VLLogPlaceOfPower::createShare(ctl_vector<VLLogPlaceOfPowerLine> candidates,
                                                             std::int32_t percentage, MexBasicRandom& random)
{
    ctl_vector<VLLogPlaceOfPower*> made;
    const std::size_t total = candidates.size();
    // A percentage of 0 counts as 10. With 10 candidates and 25 percent the loop stops at 3 draws,
    // as 2/10 is below 0.25 and 3/10 is not; with 5 candidates and 0 percent it stops after one.
    const double share = percentage == 0 ? 0.1 : percentage * 0.01;
    std::size_t count = 0;
    while (!candidates.empty() && static_cast<double>(count) / static_cast<double>(total) < share)
    {
        // Scales a draw below 32768 to an index: 10 candidates and a draw of 16384 give 5. The
        // product is made in 64 bits, and dividing last keeps the index below the size.
        const auto index = static_cast<std::size_t>(static_cast<std::uint64_t>(candidates.size()) *
                                                    static_cast<std::uint64_t>(random.next()) / 32768u);
        if (VLLogPlaceOfPower* pPlace = createFromLine(candidates[index]))
            made.push_back(pPlace);
        candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(index));
        // Counted even when no place could be made, so a failed candidate uses up its part of the
        // share.
        ++count;
    }
    return made;
}

void VLLogPlaceOfPower::forgetOccupier()
{
    if (!pOccupier_)
        return;
    pOccupier_->detach(this);
    pOccupier_->setOccupiesPlaceOfPower(false);
    pOccupier_ = nullptr;
}

void VLLogPlaceOfPower::setOccupier(VLLogActor* pActor)
{
    // Set before the early return, so naming the same actor again also puts off the next recall
    // check.
    nextRecallCheck_ = simNow() + checkInterval;
    if (pActor == pOccupier_)
        return;
    if (pOccupier_)
        releaseOccupier();
    pOccupier_ = pActor;
    if (!pActor)
        return;
    pActor->attach(this);
    pActor->setOccupiesPlaceOfPower(true);
    // Every change of occupier starts the mana interval again.
    lastManaTime_ = simNow();
    if (VLLogMessageBroker* pBroker = hostBroker())
        pBroker->sendPlaceOfPowerOccupied(static_cast<std::uint16_t>(worldId_),
                                          static_cast<std::uint16_t>(pActor->clientData()));
}

void VLLogPlaceOfPower::releaseOccupier()
{
    forgetOccupier();
    if (VLLogMessageBroker* pBroker = hostBroker())
        pBroker->sendPlaceOfPowerReleased(static_cast<std::uint16_t>(worldId_));
}

bool VLLogPlaceOfPower::beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t)
{
    if (event != 0)
        return true;
    // On event 0 the pointer is just dropped: no detach, no change of the actor's flag and no
    // message to the session.
    if (pOccupier_ && static_cast<W4dSubject*>(pOccupier_) == pSubject)
        pOccupier_ = nullptr;
    return false;
}

void VLLogPlaceOfPower::showModel(const char* model)
{
    delete pVisual_;
    pVisual_ = nullptr;
    const MexTransform3d& at = pEntity_->globalTransform();
    if (modelState_ == OCCUPIED_MODEL)
    {
        // The occupied model hangs under an empty entity, which becomes the visual. If that cannot
        // be made, the model itself is the visual, so it is still deleted with the place.
        pVisual_ = VLLogActorMaker::makeEmptyEntity(at);
        if (W4dEntity* pModel = VLLogActorMaker::makeEntityOnGround(model, at))
        {
            flagMeshes(*pModel);
            if (pVisual_)
                pModel->attachTo(pVisual_);
            else
                pVisual_ = pModel;
        }
    }
    else
    {
        pVisual_ = VLLogActorMaker::makeEntityOnGround(model, at);
        if (pVisual_)
            flagMeshes(*pVisual_);
    }
    if (pVisual_)
        VLLogNavRaceHandler::showEntity(*pVisual_, true);
}

void VLLogPlaceOfPower::updateState()
{
    if (pOccupier_ && modelState_ != OCCUPIED_MODEL)
    {
        // Set before showModel, which reads modelState_ to choose how the model is built.
        modelState_ = OCCUPIED_MODEL;
        showModel("force2");
    }
    else if (!pOccupier_ && modelState_ != FREE_MODEL)
    {
        modelState_ = FREE_MODEL;
        showModel("inactiveplaceofpower");
    }
}

void VLLogPlaceOfPower::updateVisibility(bool hidden)
{
    if (pVisual_)
        VLLogNavRaceHandler::updateVisibility(*pVisual_, hidden, fadeState_, fadeStart_);
}

double VLLogPlaceOfPower::update(const double&, std::uint32_t)
{
    const VLLogGameData& data = VLLogScenarioImpl::instance().gameData();
    const bool timed = data.gameType() == VLLogGameType::SKIRMISH_GAME || data.gameType() == VLLogGameType::MULTIPLAYER_GAME;
    // A limit of 0 means an untimed game. Once a timed game has run out the place freezes: no
    // mana, no search for an occupier and no new model, while the interval returned stays the
    // same.
    if (timed && data.timeLimit_ > 0.0 && data.timeRemaining_ <= 0.0)
        return updateInterval;
    if (pOccupier_)
        occupiedStep();
    else
        freeStep();
    updateState();
    return updateInterval;
}

void VLLogPlaceOfPower::freeStep()
{
    findOccupier();
    if (!pOccupier_ && !pTracker_->isEmpty())
        attractOccupier();
}

void VLLogPlaceOfPower::findOccupier()
{
    if (!ownsWorld())
    {
        // A machine that does not own the world picks nobody here; it only keeps the mana interval
        // from growing while actors are near.
        if (!pTracker_->isEmpty())
            lastManaTime_ = simNow();
        return;
    }
    for (const VLLogActorDistance& entry : pTracker_->actors())
    {
        // The break relies on the tracker listing the nearest actors first: with an inner radius
        // of 3 and actors at 2, 4 and 5, only the first is considered.
        if (!pTracker_->isWithinInnerRadius(entry.sqrDistance()))
            break;
        VLLogActor& actor = entry.actor();
        const VLPhysAIProfile* pProfile = computerProfile(actor.race());
        // A race without a computer profile always wants the place; a computer race with one needs
        // either of these two settings.
        const bool wants = !pProfile || pProfile->usesPops() || pProfile->activatesPopsOnProximity();
        if (wants && actor.hasMasterWizard())
        {
            setOccupier(&actor);
            lastManaTime_ = simNow();
            return;
        }
    }
}

void VLLogPlaceOfPower::occupiedStep()
{
    const double now = simNow();
    const double elapsed = now - lastManaTime_;
    const MexPoint3d& at = pOccupier_->globalTransform().position();
    if (!pTracker_->isInInnerRange(at))
    {
        // The owner of the world frees the place and looks for a successor in the same step.
        // Another machine keeps the occupier, unpaid, until it is changed from outside this step.
        if (ownsWorld())
        {
            releaseOccupier();
            freeStep();
        }
        return;
    }
    const double classRate = pOccupier_->isMobile()
                                 ? static_cast<const VLLogMobileActor*>(pOccupier_)->physicalData().manaPerSecond()
                                 : 0.0;
    // The lower rate wins: 5 from the general data and 3 from the class give 3, and an immobile
    // occupier gets 0.
    const double rate =
        std::min(VLPhysDataParser::instance().generalData().placeOfPowerManaExtractionRate(), classRate);
    // Whole points only, cut downwards: at a rate of 2, an elapsed 0.4 s gives 0.8 and so 0.
    // lastManaTime_ then stays, so the time adds up until 0.5 s pays 1 point.
    const auto amount = static_cast<std::int32_t>(static_cast<float>(rate) * static_cast<float>(elapsed));
    if (amount > 0)
    {
        VLLogActor* pReceiver = pOccupier_;
        VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
        // In a single player game, a wizard with full mana whose race is a party member of the
        // local race passes the payment on to the local race's wizard, if there is one.
        if (scenario.gameData().gameType() == VLLogGameType::SINGLE_PLAYER_GAME && pOccupier_->isWizard() &&
            static_cast<VLLogWizard*>(pOccupier_)->manaRatio() >= 1.0 &&
            scenario.disposition(pOccupier_->race(), scenario.localRace()) == Disposition::PARTY_MEMBER &&
            scenario.localRaceHasController() && scenario.raceController(scenario.localRace()).hasWizard())
            pReceiver = scenario.raceController(scenario.localRace()).wizard();
        pReceiver->giveManaToMasterWizard(static_cast<float>(amount));
        lastManaTime_ = now;
    }
    keepOccupierInPlace();
    if (!pOccupier_)
        return;
    const VLPhysAIProfile* pProfile = computerProfile(pOccupier_->race());
    // A profile that relinquishes places to the player's race looks for a better occupier at each
    // step; one that only ensures the best waits until isBestOccupierCheckDue.
    if (pProfile && pProfile->usesPops() &&
        (pProfile->ensuresBestOccupierOnPop() || pProfile->relinquishesPopsToPlayersRace()) &&
        (pProfile->relinquishesPopsToPlayersRace() || isBestOccupierCheckDue()))
        ensureBestOccupier();
}

void perWrite(PerOstream& out, const VLLogPlaceOfPower& place)
{
    Persistence& persistence = Persistence::instance();
    // perRead must take the fields in this same order and switch the raw mode at the same points.
    // The occupier and the model state are not written here, and what joinWorld builds is made
    // anew.
    out << static_cast<const SimActor&>(place) << place.lastManaTime_ << place.nextRecallCheck_;
    const string& name = place.pEntity_->name().text();
    persistence.setRawMode(out, true);
    perWriteRaw(out, static_cast<std::uint32_t>(name.size()));
    if (!name.empty())
        out.write(name.data(), static_cast<std::uint32_t>(name.size()));
    place.pEntity_->globalTransform().perWriteData(out);
    persistence.setRawMode(out, false);
    out << static_cast<const VLLogIStrategicZone*>(place.pZone_);
    // Ours: the floor type, so that a loaded battle keeps its hills.
    out << place.floorType_;
}

void perRead(PerIstream& in, VLLogPlaceOfPower& place)
{
    Persistence& persistence = Persistence::instance();
    in >> static_cast<SimActor&>(place) >> place.lastManaTime_ >> place.nextRecallCheck_;
    persistence.setRawMode(in, true);
    const std::uint32_t length = persistence.readCount(in, 1, 4096, "place of power entity name length");
    string name(length, '\0');
    if (!in.failed() && length > 0)
        in.readBytes(name.data(), length);
    MexTransform3d transform;
    transform.perReadData(in);
    persistence.setRawMode(in, false);
    in >> place.pZone_;
    string floorType;
    in >> floorType;
    persistence.atItemEnd(in, &VLLogPlaceOfPower::checkZoneLink, &place);
    if (in.failed())
        return;
    // A time that is not finite would spoil the elapsed time in occupiedStep and its cast to an
    // integer.
    if (!std::isfinite(place.lastManaTime_) || !std::isfinite(place.nextRecallCheck_))
    {
        in.fail("a saved place of power's times are not finite");
        return;
    }
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    if (!scenario.hasNavigation())
    {
        in.fail("a saved place of power is read without a navigation space");
        return;
    }
    W4dEntity* pEntity = VLLogActorMaker::makeEntityOnGround(name, transform);
    if (!pEntity)
    {
        in.fail("a saved place of power's model \"" + std::string(name) + "\" is not known");
        return;
    }
    // Set again after the placing on the ground, so the place stands just where it was saved. This
    // must come before joinWorld, which reads the position.
    pEntity->globalTransform(transform);
    place.pEntity_ = pEntity;
    place.W4dSubject::entity(pEntity);
    place.joinWorld();
    // joinWorld has just added this place to the count, so the third place gets firstWorldId + 2.
    place.setWorldId(VLLogPlaceOfPower::firstWorldId + static_cast<std::uint32_t>(scenario.nPlacesOfPower() - 1));
    place.makeFloor(floorType);
}

std::ostream& operator<<(std::ostream& out, const VLLogPlaceOfPower& place)
{
    const void* pAddress = &place;
    out << "VLLogPlaceOfPower " << pAddress << " start\n";
    return out << "VLLogPlaceOfPower " << pAddress << " end\n";
}
