/*
 * Keeps a tornado standing at a point and regularly picks the actors it catches. Building a
 * beacon, or reading one back, works out whether this machine drives its race, makes the model
 * entity and looks up the model's animations, in that order. Until the end time each update runs a
 * sweep unless the beacon is remote. The sweep filters the nearby actors, rolls their saving
 * throws and gathers the losers as victim records. One list of records goes to the session broker,
 * if there is one, and to tornadoCatchActors, which builds the rides.
 */
#include "game/logic/spells/tornadobeacon.hpp"

#include "game/logic/spells/tornadoride.hpp"

#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/orders/aihelper.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/helpers.hpp"
#include "game/logic/scenario/process.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/services/messagebroker.hpp"
#include "game/logic/services/network.hpp"

#include "game/data/entityplans.hpp"
#include "game/data/extraspelldata.hpp"
#include "game/data/key.hpp"
#include "game/data/objectdata.hpp"
#include "game/data/savingthrowtable.hpp"
#include "game/data/spelldata.hpp"
#include "game/data/spelldatastore.hpp"
#include "navigation/manager.hpp"
#include "network/network.hpp"
#include "persistence/persistence.hpp"
#include "persistence/string.hpp"
#include "world/animationtable.hpp"
#include "world/deletionqueue.hpp"
#include "world/entity.hpp"

#include <cmath>
#include <vector>

namespace
{
struct BeaconKeys
{
    VLPhysKey entityName = vlPhysKey("entityname");
    VLPhysKey createAnimation = vlPhysKey("createanimname");
    VLPhysKey destroyAnimation = vlPhysKey("destroyanimname");
    VLPhysKey timeToCentre = vlPhysKey("timetocentre");
    VLPhysKey kind = vlPhysKey("tornado");
};

// The keys are made once, on the first call, and the same object is shared by every later call.
const BeaconKeys& keys()
{
    static const BeaconKeys beaconKeys;
    return beaconKeys;
}

// The beacon answers every simulation second.
constexpr double sweepInterval = 1.0;

// The view owns nothing, so the string must outlive every use of it.
std::string_view view(const string& text)
{
    return std::string_view(text.c_str(), text.length());
}

// The world's own race is never caught.
NavRaceMask worldRaceOnly()
{
    return NavRaceMask(1u);
}

// Out in the open, or anywhere on a covered level of a network game.
bool isExposed(const MexPoint3d& position)
{
    VLLogScenario& scenario = VLLogScenario::instance();
    const NavManager& navigation = scenario.navigation();
    if (!navigation.isUnderCover(position))
        return true;
    // A covered actor in a single-player game is therefore spared even on an interior level, while
    // in other game types it is spared only where the level is not an interior one.
    return scenario.gameData().gameType() != VLLogGameType::SINGLE_PLAYER_GAME && navigation.isInteriorLevel();
}
} // namespace

VLLogITornadoBeacon* VLLogITornadoBeacon::create(const MexPoint3d& centre, const VLPhysSpellData& spell,
                                                 std::int32_t race)
{
    return new VLLogITornadoBeacon(centre, spell, race);
}

// The body's order matters: computeRemote reads race_, and lookUpAnimations needs the entity that
// makeEntity has just set. The create animation is played here and not in the helpers, because
// perRead uses the same helpers for a tornado that has already appeared.
VLLogITornadoBeacon::VLLogITornadoBeacon(const MexPoint3d& centre, const VLPhysSpellData& spell, std::int32_t race)
    : SimActor(&VLLogScenario::instance().raceProcess(race)), centre_(centre), transform_(centre), pSpell_(&spell),
      endTime_(worldTimeNow() + spell.createdObjectDuration()), race_(race)
{
    remote_ = computeRemote();
    makeEntity();
    lookUpAnimations();
    if (pEntity_ && pCreateAnimation_)
        pCreateAnimation_->play(pEntity_, worldTimeNow(), 1, 0);
}

VLLogITornadoBeacon::VLLogITornadoBeacon(PerConstructor) : SimActor(PerConstructor{})
{
}

// The entity outlives the beacon: it is handed to the deletion queue and not deleted here, so that
// the destroy animation can be seen. Destroyed at 50 s with a 1.5 s animation, the beacon leaves
// its entity queued for 51.5 s.
VLLogITornadoBeacon::~VLLogITornadoBeacon()
{
    if (!pEntity_)
        return;
    const double now = worldTimeNow();
    double length = 0.0;
    if (pDestroyAnimation_)
        length = pDestroyAnimation_->play(pEntity_, now, 1, 0);
    W4dDeletionQueue::instance().add(pEntity_, now + length);
}

// Without an open session the first test is false, so the beacon is local whatever its race and
// does its own sweeping.
bool VLLogITornadoBeacon::computeRemote() const
{
    return NetNetwork::instance().isSessionOpen() && !VLLogNetwork::instance().isLocalRace(race_);
}

void VLLogITornadoBeacon::makeEntity()
{
    const VLPhysExtraSpellData& data = pSpell_->extraSpellData();
    pEntity_ = VLLogActorMaker::makeEntityAtGivenHeight(view(data.stringValue(keys().entityName)), transform_);
    if (pEntity_)
        pEntity_->visible(true);
}

void VLLogITornadoBeacon::lookUpAnimations()
{
    // On the entity, which shares its model's animations; a missing one counts 0 s.
    pCreateAnimation_ = nullptr;
    // Both pointers are cleared before the entity test, so the early return leaves them null,
    // which the constructor and destructor check before playing.
    pDestroyAnimation_ = nullptr;
    if (!pEntity_)
        return;
    const VLPhysExtraSpellData& data = pSpell_->extraSpellData();
    findEntityPlan(*pEntity_, view(data.stringValue(keys().createAnimation)), &pCreateAnimation_);
    findEntityPlan(*pEntity_, view(data.stringValue(keys().destroyAnimation)), &pDestroyAnimation_);
}

double VLLogITornadoBeacon::update(const double&, std::uint32_t)
{
    // The comparison is strict, so an update exactly at the end time still sweeps.
    if (worldTimeNow() > endTime_)
        isDead(true);
    else if (!remote_)
        sweep();
    return sweepInterval;
}

void VLLogITornadoBeacon::sweep()
{
    const double now = worldTimeNow();
    const VLPhysExtraSpellData& data = pSpell_->extraSpellData();
    const double timeToCentre = data.doubleValue(keys().timeToCentre);
    // One key serves as the kind for the remembered save, the actor's modifier and the roll; they
    // have to agree, or a save would not be found again by the next sweep.
    const VLPhysKey kind = keys().kind;
    std::vector<VLLogTornadoVictim> victims;
    victims.reserve(4);
    const ctl_pvector<VLLogActor> near = VLLogAIHelper::actorsNear(centre_, pSpell_->detonationRadius(), worldRaceOnly(),
                                                                   0, VLLogAIHelper::EXCLUDE_IMMOBILE);
    VLPhysSavingThrowTable& savingThrows = VLPhysSavingThrowTable::instance();
    for (VLLogActor* pNear : near)
    {
        auto* pActor = dynamic_cast<VLLogMobileActor*>(pNear);
        if (!pActor || !pActor->hasEntity())
            continue;
        VLLogMobileActor& actor = *pActor;
        // These tests come before the roll, so an actor that cannot be caught uses up no saving
        // throw and shows no resistance effect. CARRIED is the activity tornadoCatchActors sets on
        // its victims.
        if (!isExposed(actor.pEntity()->globalTransform().position()) ||
            !actor.canStartActivity(VLLogActivityCode::CARRIED) || actor.savingThrowStillValid(kind))
            continue;
        if (savingThrows.roll(kind, actor.physicalData().savingThrowModifier(kind)))
        {
            // The save is remembered for the spell's whole duration, not for what is left of this
            // beacon. An actor saving 5 s into a 20 s tornado is covered until 25 s, past the
            // beacon's end, so this beacon does not roll for it again.
            actor.rememberSavingThrow(kind, pSpell_->createdObjectDuration());
            actor.playMagicResistanceEffect();
            continue;
        }
        VLLogTornadoVictim victim;
        victim.id = actor.clientData();
        // The full time to the centre is used, however near the actor is. With 2 s to the centre
        // and an end time of 100, an actor caught at 97 is carried (99 < 100), but one caught at
        // 98 is only pulled in (100 < 100 fails).
        victim.hasPoint = now + timeToCentre < endTime_;
        // The drop point is random, so it is drawn here once and travels in the record; drawing it
        // on each machine could land the same actor in different places.
        if (victim.hasPoint)
            tornadoDropPoint(&victim.point, actor);
        victims.push_back(victim);
    }
    if (victims.empty())
        return;
    if (VLLogMessageBroker* pBroker = VLLogNetwork::instance().sessionBroker())
        pBroker->sendTornadoCatch(centre_, race_, victims);
    tornadoCatchActors(centre_, victims, race_);
}

// The order of the fields is the saved format and must match perRead. The entity, the animations
// and the remote flag are not written, since perRead derives them again.
void perWrite(PerOstream& out, const VLLogITornadoBeacon& beacon)
{
    out << static_cast<const SimActor&>(beacon) << beacon.endTime_ << beacon.centre_ << beacon.transform_;
    perWriteRaw(out, beacon.race_);
    perWriteRaw(out, beacon.pSpell_->name());
}

void perRead(PerIstream& in, VLLogITornadoBeacon& beacon)
{
    in >> static_cast<SimActor&>(beacon) >> beacon.endTime_ >> beacon.centre_ >> beacon.transform_;
    perReadRaw(in, beacon.race_);
    // The length is bounded by the bytes left.
    string name;
    perReadRaw(in, name);
    // The stream is checked once after all the reads and before any of the values is used.
    if (in.failed())
        return;
    // A beacon whose end never comes would sweep for ever.
    if (!std::isfinite(beacon.endTime_))
    {
        in.fail("VLLogITornadoBeacon: end time not finite");
        return;
    }
    // The race is checked before computeRemote passes it to the network service; 0 to 8 inclusive
    // are accepted.
    if (beacon.race_ < 0 || beacon.race_ > 8)
    {
        in.fail("VLLogITornadoBeacon: race out of range");
        return;
    }
    beacon.pSpell_ = VLPhysSpellDataStore::instance().spellData(view(name));
    if (!beacon.pSpell_)
    {
        in.fail("VLLogITornadoBeacon: unknown spell");
        return;
    }
    // The same three steps as in the constructor, possible only now that race_ and pSpell_ are
    // set, as makeEntity takes the model's name from the spell. The remote flag may differ from
    // that of the saved beacon, since it depends on the present session.
    beacon.remote_ = beacon.computeRemote();
    beacon.makeEntity();
    beacon.lookUpAnimations();
}

void vlLogRegisterTornadoBeacon(Persistence& persistence)
{
    persistence.registerClass<VLLogITornadoBeacon>();
}

void VLLogITornadoSpellEffectorModule::affectLocation(const MexPoint3d& point)
{
    // The returned pointer is dropped on purpose, as the race's process owns the beacon. Any other
    // caster has no effect.
    if (VLLogActor* pWizard = casterWizard())
        VLLogITornadoBeacon::create(point, spellData(), static_cast<std::int32_t>(pWizard->race()));
}
