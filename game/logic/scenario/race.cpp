/*
 * Keeps the state of one race in a battle: its controller and process, its actors sorted by kind,
 * its squads, its dispositions to other races, its AI profile and its mana income. A new race has
 * neither process nor controller until setType makes them. Actors come and go through addActor and
 * removeActor, which keep the full list and the lists by kind in step. An AI race thinks through
 * an event that think schedules again each time, until the type is no longer AI. After loading,
 * perRead has restored the saved fields, and restoreAfterLoad then finds the profile by name,
 * passes the dispositions on and restarts the thinking.
 */
#include "game/logic/scenario/race.hpp"

#include "game/logic/actors/iracecallbackevent.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/impl/ownedpvector.hpp"
#include "game/logic/orders/racethreatresponder.hpp"
#include "game/logic/scenario/controller.hpp"
#include "game/logic/scenario/helpers.hpp"
#include "game/logic/scenario/impl/rawmode.hpp"
#include "game/logic/scenario/process.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scenario/squad.hpp"
#include "game/logic/services/messagebroker.hpp"
#include "game/logic/services/network.hpp"
#include "game/logic/services/persistence.hpp"
#include "game/logic/spells/spell.hpp"
#include "game/logic/spells/wizard.hpp"

#include "base/usererror.hpp"
#include "game/data/aiprofilestore.hpp"
#include "game/data/classdata.hpp"
#include "game/data/spelldatastore.hpp"
#include "navigation/manager.hpp"
#include "navigation/racerelations.hpp"
#include "network/network.hpp"
#include "persistence/vector.hpp"
#include "world/impl/pvectorpointer.hpp"

#include <algorithm>
#include <ostream>

namespace
{
const char* const gooeyBlobClass = "gooey_blob";
const char* const genericProfile = "**GENERIC**";

bool isGooeyBlob(const VLLogActor& actor)
{
    return actor.physicalClassName() == gooeyBlobClass;
}

// The cast gives null for physical data of another class, so such an actor answers false.
bool canCastRemotely(const VLLogActor& actor)
{
    const auto* pClass = dynamic_cast<const VLPhysImmobileObjectData*>(&actor.physicalData());
    return pClass && pClass->canRemotelyCastSpells();
}

template <class List>
bool listHolds(const List& list, const VLLogActor* pActor)
{
    return std::find(list.begin(), list.end(), pActor) != list.end();
}

// A pointer that is not in the list is passed over. removeActor relies on this for usableObjects_,
// which holds only some of the immobile actors.
template <class List>
void eraseFirst(List& list, const VLLogActor* pActor)
{
    const auto found = std::find(list.begin(), list.end(), pActor);
    if (found != list.end())
        list.erase(found);
}

// Each squad is given its own index, so position and squad number agree from 0 to nSquads - 1.
ctl_pvector<VLLogSquad>* makeSquads()
{
    auto* pSquads = new ctl_pvector<VLLogSquad>;
    pSquads->setPendingReserve(VLLogIRace::nSquads);
    for (std::uint32_t i = 0; i < VLLogIRace::nSquads; ++i)
        pSquads->push_back(new VLLogSquad(i));
    return pSquads;
}

ctl_vector<MexPoint2d>* makeAmblePoints()
{
    auto* pPoints = new ctl_vector<MexPoint2d>;
    pPoints->setPendingReserve(4);
    return pPoints;
}

// The squads' list through its pointer, the race owning the list and the list each squad: a
// damaged file that lists one squad twice, or another holder's, is refused.
void readSquads(PerIstream& in, ctl_pvector<VLLogSquad>*& pSquads)
{
    using Squads = ctl_pvector<VLLogSquad>;
    Persistence& persistence = Persistence::instance();
    // The mode applies to the next pointer, so it must be set before readPointerPre.
    in.setNextPointerMode(PerPointerMode::OWNED);
    // The list is read only when readPointerPre returns false; readPointerPost follows in both
    // cases to complete the pointer.
    if (!persistence.readPointerPre(in, &pSquads, Squads::perClassName(), perTypeKey<Squads>()))
    {
        Squads* pRead = perNewForReading<Squads>();
        vlLogReadOwnedPvector(in, *pRead, VLLogIRace::nSquads, "VLLogIRace: a squad is missing");
    }
    persistence.readPointerPost(in, &pSquads, Squads::perClassName(), perTypeKey<Squads>());
}

void reserveActorLists(ctl_vector<VLLogActor*>& all, ctl_pvector<VLLogActor>& mobile,
                       ctl_pvector<VLLogActor>& immobile, ctl_vector<VLLogActor*>& usable,
                       ctl_pvector<VLLogActor>& gooeyBlobs)
{
    all.setPendingReserve(21);
    mobile.setPendingReserve(21);
    immobile.setPendingReserve(20);
    usable.setPendingReserve(5);
    gooeyBlobs.setPendingReserve(15);
}
} // namespace

// Changes only the entry of race, not that of friendRace, so a friendship is marked in one
// direction. A disposition that is not friendly clears the bit. friendRace serves as a shift and
// must be a valid race number.
void vlLogMarkFriend(NavRaceRelations& relations, std::int32_t race, std::int32_t friendRace, Disposition disposition,
                     bool sameRaceIsFriend)
{
    const bool isFriend = disposition == Disposition::ALLY || disposition == Disposition::PARTY_MEMBER ||
                          (sameRaceIsFriend && disposition == Disposition::SAME_RACE);
    NavRaceMask entry = relations.entry(race);
    const std::uint32_t bit = 1u << friendRace;
    const bool wasFriend = (entry.mask & bit) != 0;
    // The count must equal the number of bits set, so an unchanged friendship returns early. With
    // mask 2 and count 1, marking race 3 as an ally gives mask 10 and count 2; marking it again
    // without this test would count it twice.
    if (isFriend == wasFriend)
        return;
    if (isFriend)
    {
        entry.mask |= bit;
        ++entry.count;
    }
    else
    {
        entry.mask &= ~bit;
        --entry.count;
    }
    relations.setEntry(race, entry);
}

VLLogIRace::VLLogIRace(std::int32_t number)
    : number_(number), score_(number), pSquads_(makeSquads()), pAIProfileName_(new string),
      pAmblePoints_(makeAmblePoints())
{
    reserveActorLists(allActors_, mobileActors_, immobileActors_, usableObjects_, gooeyBlobs_);
    dispositions_.emplace(number_, Disposition::SAME_RACE);
    VLPhysDataParser::instance().addObserver(this);
    // There is no controller yet, hence no wizard class to ask, so this draws a random quickbattle
    // profile.
    resetAIProfile();
}

// Leaves the squads, the amble points and the observation of the data parser to perRead. The name
// string made here is replaced there.
VLLogIRace::VLLogIRace(PerConstructor) : score_(PerConstructor{}), pAIProfileName_(new string)
{
    reserveActorLists(allActors_, mobileActors_, immobileActors_, usableObjects_, gooeyBlobs_);
}

// The tracked actor is released first, while the race can still detach itself. Squads are deleted
// one by one before their list, which does not delete them. The process and the controller are not
// deleted here.
VLLogIRace::~VLLogIRace()
{
    stopTracking();
    if (pSquads_)
    {
        for (auto it = pSquads_->rbegin(); it != pSquads_->rend(); ++it)
            delete *it;
        delete pSquads_;
    }
    delete pAIProfileName_;
    delete pAmblePoints_;
    VLPhysDataParser::instance().removeObserver(this);
}

void VLLogIRace::setType(VLLogRaceType type)
{
    // Another type for a race that has one keeps the process, which owns the race's actors, and
    // replaces the controller, which hands its wizard on.
    const bool thinking = pController_ && type_.value() == VLLogRaceType::AI;
    // Made once and kept over later changes of type, because the new controller is built on the
    // same process.
    if (!pProcess_)
        pProcess_ = new VLLogProcess(number_);
    VLLogController* pOld = pController_;
    pController_ = new VLLogController(pProcess_, type);
    if (pOld)
    {
        if (VLLogActor* pWizard = pOld->wizard())
        {
            // The old controller lets go of the wizard before the new one takes it, and only then
            // is it deleted.
            pOld->clearWizard();
            pController_->setWizard(pWizard);
        }
        delete pOld;
    }
    // A race of either remote type is driven by another machine; every other type counts as local
    // here.
    VLLogNetwork::instance().setLocalRace(number_,
                                          type != VLLogRaceType::PC_REMOTE && type != VLLogRaceType::AI_REMOTE);
    type_ = type;
    // The old type was looked at before type_ was overwritten: a race that was AI already keeps
    // its running chain of thinks, and only a race that becomes AI starts one.
    if (type == VLLogRaceType::AI && !thinking)
        scheduleThink(5.0);
}

// Keeps at most one event waiting. While one waits, a new request is dropped even if its delay is
// shorter: after a call with 5.0, a call with 1.0 does not bring the think forward.
void VLLogIRace::scheduleThink(double delay)
{
    if (pThink_.isSet() && pThink_->isWaiting())
        return;
    pThink_ = VLLogIRaceCallbackEvent::schedule(delay, this);
}

void VLLogIRace::think()
{
    // Returning without scheduling ends the chain once the race is no longer AI; setType starts it
    // again.
    if (type() != VLLogRaceType::AI)
        return;
    // Made at the first think, so races that never think have no responder.
    if (!pThreatResponder_)
        pThreatResponder_ = std::make_unique<VLLogIRaceThreatResponder>(number_);
    pThreatResponder_->respond();
    scheduleThink(1.0);
}

// A computer race of type AI_REMOTE answers false whatever its profile.
bool VLLogIRace::isAIWithProfile() const
{
    return type() == VLLogRaceType::AI && pAIProfile_ != nullptr;
}

bool VLLogIRace::hasDispositionTo(std::int32_t race) const
{
    return dispositions_.count(race) != 0;
}

// A race without an entry counts as NEUTRAL; hasDispositionTo tells that apart from an entry that
// says so.
Disposition VLLogIRace::dispositionTo(std::int32_t race) const
{
    const auto found = dispositions_.find(race);
    return found == dispositions_.end() ? Disposition::NEUTRAL : found->second;
}

// One-sided: the other race's disposition to this one stays as it is. The map is set first and
// holds even without navigation or a session.
void VLLogIRace::setDispositionTo(std::int32_t race, Disposition disposition)
{
    dispositions_[race] = disposition;
    VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    if (scenario.hasNavigation())
        vlLogMarkFriend(scenario.navigation().raceRelations(), number_, race, disposition, true);
    VLLogNetwork& network = VLLogNetwork::instance();
    // Only the machine on which this race is local sends the change; elsewhere the copy is changed
    // silently.
    if (NetNetwork::instance().isSessionOpen() && network.isLocalRace(number_) && network.hasMessageBroker())
        network.messageBroker()->sendSetDisposition(number_, race, disposition);
}

// Besides the full list, an actor goes into exactly one of the mobile, gooey blob and immobile
// lists; usableObjects_ is a subset of the immobile ones. Nothing tests for duplicates, so the
// actor must not be listed already.
void VLLogIRace::addActor(VLLogActor* pActor)
{
    allActors_.push_back(pActor);
    if (pActor->isMobile())
        mobileActors_.push_back(pActor);
    else if (isGooeyBlob(*pActor))
        gooeyBlobs_.push_back(pActor);
    else
    {
        immobileActors_.push_back(pActor);
        if (canCastRemotely(*pActor))
            usableObjects_.push_back(pActor);
    }
}

// Does nothing for an actor that is not listed. The kind is asked of the actor again, so it must
// still be intact and answer as it did in addActor, or it would stay behind in its list.
void VLLogIRace::removeActor(VLLogActor* pActor)
{
    const auto listed = std::find(allActors_.begin(), allActors_.end(), pActor);
    if (listed == allActors_.end())
        return;
    allActors_.erase(listed);
    if (pActor->isMobile())
        eraseFirst(mobileActors_, pActor);
    else if (isGooeyBlob(*pActor))
        eraseFirst(gooeyBlobs_, pActor);
    else
    {
        eraseFirst(immobileActors_, pActor);
        eraseFirst(usableObjects_, pActor);
    }
}

// Like the other holds queries, compares addresses without following pActor, so null is simply not
// found.
bool VLLogIRace::holdsActor(const VLLogActor* pActor) const
{
    return listHolds(allActors_, pActor);
}

bool VLLogIRace::holdsMobileActor(const VLLogActor* pActor) const
{
    return listHolds(mobileActors_, pActor);
}

bool VLLogIRace::holdsImmobileActor(const VLLogActor* pActor) const
{
    return listHolds(immobileActors_, pActor);
}

bool VLLogIRace::holdsGooeyBlob(const VLLogActor* pActor) const
{
    return listHolds(gooeyBlobs_, pActor);
}

bool VLLogIRace::holdsUsableObject(const VLLogActor* pActor) const
{
    return listHolds(usableObjects_, pActor);
}

// Of several actors of the class, the one added first is returned; null when there is none.
VLLogActor* VLLogIRace::findActorOfClass(std::string_view className) const
{
    for (VLLogActor* pActor : allActors_)
        if (std::string_view(pActor->physicalData().name()) == className)
            return pActor;
    return nullptr;
}

// The value is the position in the table, so "succeeded" gives 1. An unknown name returns false
// and leaves value untouched.
bool VLLogIRace::achievementFromName(std::string_view name, std::int32_t& value)
{
    static const char* const names[] = {"failed", "succeeded", "spectated"};
    for (std::int32_t i = 0; i < 3; ++i)
        if (name == names[i])
        {
            value = i;
            return true;
        }
    return false;
}

// Only one actor is tracked at a time, so the former one is detached first. pActor must not be
// null.
void VLLogIRace::track(VLLogActor* pActor)
{
    stopTracking();
    pTrackedActor_ = pActor;
    pActor->attach(this);
}

void VLLogIRace::stopTracking()
{
    if (!pTrackedActor_)
        return;
    pTrackedActor_->detach(this);
    pTrackedActor_ = nullptr;
}

// Ends the tracking on event 0, or on event 1 with data 7 if the actor's race is no longer this
// one. It then clears the pointer and answers false instead of calling detach during the
// notification.
bool VLLogIRace::beNotified(W4dSubject*, std::int32_t event, std::int32_t data)
{
    const bool leaves = event == 0 || (event == 1 && data == 7 && pTrackedActor_ && pTrackedActor_->race() != number_);
    if (leaves)
        pTrackedActor_ = nullptr;
    return !leaves;
}

void VLLogIRace::addManaIncome(double amount)
{
    manaIncome_ = static_cast<float>(manaIncome_ + amount);
}

// Averages the income gathered since the last measurement; calls before the next one is due get
// the stored rate.
float VLLogIRace::manaIncomeRate()
{
    const double now = worldTimeNow();
    if (now > nextManaMeasure_)
    {
        // nextManaMeasure_ lies one interval after the last measurement, so the divisor is the
        // whole time since then. Were the interval 10, with the next measurement due at 30, a call
        // at 32 with 24 mana gathered would divide by 10 + 2 and give 2.
        manaIncomeRate_ = static_cast<float>(manaIncome_ / (manaMeasureInterval + (now - nextManaMeasure_)));
        manaIncome_ = 0.0f;
        nextManaMeasure_ = now + manaMeasureInterval;
    }
    return manaIncomeRate_;
}

void VLLogIRace::stampZoneAlert()
{
    zoneAlertTime_ = worldTimeNow();
}

// An alert exactly the given number of seconds old still counts.
bool VLLogIRace::zoneAlertWithin(double seconds) const
{
    return worldTimeNow() - zoneAlertTime_ <= seconds;
}

// An unknown name gives a warning and leaves a race that has a profile unchanged; a race without
// one takes a random quickbattle profile. Name and pointer are changed together. name may be the
// race's own *pAIProfileName_, as in restoreAfterLoad.
void VLLogIRace::setAIProfile(const string& name)
{
    const VLPhysAIProfileStore& store = VLPhysAIProfileStore::instance();
    const VLPhysAIProfile* pProfile = store.profile(name);
    if (!pProfile)
    {
        BaseUserError& errors = BaseUserError::instance();
        errors.setErrorType(BaseUserError::WARNING);
        errors.stream() << "Race " << number_ << ": there is no AI profile \"" << std::string_view(name) << "\"";
        if (pAIProfile_)
        {
            errors.stream() << "; it keeps \"" << std::string_view(*pAIProfileName_) << "\"" << std::endl;
            return;
        }
        const string drawn = store.randomQuickbattleProfileName();
        errors.stream() << "; it takes \"" << std::string_view(drawn) << "\"" << std::endl;
        // If the drawn name is not in the store either, the race stays without a profile and its
        // old name is kept.
        pProfile = store.profile(drawn);
        if (!pProfile)
            return;
        *pAIProfileName_ = drawn;
    }
    else
        *pAIProfileName_ = name;
    pAIProfile_ = pProfile;
    // The wizard's AI states are made again for the new profile at its next step.
    if (pController_ && pController_->hasWizard())
        if (auto* pWizard = dynamic_cast<VLLogWizard*>(pController_->wizard()))
            pWizard->clearAIState();
}

// Prefers the quickbattle profile of the wizard's class. Without a controller, a wizard or such a
// profile, one is drawn at random.
void VLLogIRace::resetAIProfile()
{
    if (pController_ && pController_->hasWizard())
    {
        const VLPhysWizardObjectData* pClass =
            VLPhysDataParser::instance().wizardObjectData(pController_->wizard()->physicalData().name());
        if (pClass && pClass->hasQuickbattleProfile())
        {
            setAIProfile(pClass->quickbattleProfile());
            return;
        }
    }
    setAIProfile(VLPhysAIProfileStore::instance().randomQuickbattleProfileName());
}

void VLLogIRace::restoreAfterLoad()
{
    // Asking the store first lets a saved profile that no longer exists be replaced through the
    // wizard's class, rather than by setAIProfile's warning and random draw.
    if (VLPhysAIProfileStore::instance().contains(*pAIProfileName_))
        setAIProfile(*pAIProfileName_);
    else
        resetAIProfile();
    // setDispositionTo assigns to a key that is already in the map, so nothing is inserted or
    // removed while the loop runs over it.
    for (const auto& [race, disposition] : dispositions_)
        if (race != number_)
            setDispositionTo(race, disposition);
    // Scheduled for every type; for a race that is not AI, think returns at once and the chain
    // ends there.
    scheduleThink(5.0);
}

// Made at the first call and kept; the race owns it. A failed lookup is remembered too, so later
// calls return null without searching until dataReloaded clears the flag.
VLLogSpell* VLLogIRace::pestilenceSpell() const
{
    if (!pestilenceLookedUp_)
    {
        pestilenceLookedUp_ = true;
        constexpr std::string_view name = "pestilence";
        if (VLPhysSpellDataStore::instance().contains(name))
            pPestilence_.reset(VLLogSpell::createCasterless(name, static_cast<VLPhysRace>(number_)));
    }
    return pPestilence_.get();
}

void VLLogIRace::dataReloaded()
{
    // A handle follows the data itself; a spell that was missing may be there now.
    if (!pPestilence_)
        pestilenceLookedUp_ = false;
    // Looks the profile up again by its name in the reloaded store; the generic name is left
    // alone.
    if (*pAIProfileName_ != genericProfile)
        setAIProfile(*pAIProfileName_);
}

void VLLogIRace::addAmblePoint(const MexPoint2d& point)
{
    pAmblePoints_->push_back(point);
}

// The order of the fields must match perRead. The actor lists, the mana figures and the profile
// pointer are not written; of the profile only the name is.
void perWrite(PerOstream& out, const VLLogIRace& race)
{
    perWriteRaw(out, race.number_);
    vlLogWriteInRawMode(out, static_cast<std::uint32_t>(race.dispositions_.size()));
    for (const auto& [other, disposition] : race.dispositions_)
    {
        vlLogWriteInRawMode(out, other);
        vlLogWriteInRawMode(out, static_cast<std::int32_t>(disposition));
    }
    out << static_cast<const VLLogController*>(race.pController_) << static_cast<const VLLogProcess*>(race.pProcess_)
        << race.score_ << static_cast<const VLLogActor*>(race.pTrackedActor_);
    w4dimpl::writePvectorPointer(out, static_cast<const ctl_pvector<VLLogSquad>*>(race.pSquads_));
    out << race.type_ << static_cast<const string*>(race.pAIProfileName_) << race.zoneAlertTime_
        << static_cast<const ctl_vector<MexPoint2d>*>(race.pAmblePoints_);
    vlLogWriteInRawMode(out, race.achievement_);
    out << race.gooeyBlobCount_;
}

void perRead(PerIstream& in, VLLogIRace& race)
{
    perReadRaw(in, race.number_);
    if (!in.failed() && (race.number_ < 0 || race.number_ > 8))
        in.fail("VLLogIRace: race number out of range");
    race.dispositions_.clear();
    std::uint32_t count = 0;
    vlLogReadInRawMode(in, count);
    // Races 0 to 8 allow nine entries at most. The limit also keeps a damaged count from driving
    // the loop.
    if (!in.failed() && count > 9)
        in.fail("VLLogIRace: too many dispositions");
    for (std::uint32_t i = 0; i < count && !in.failed(); ++i)
    {
        std::int32_t other = 0;
        std::int32_t disposition = 0;
        vlLogReadInRawMode(in, other);
        vlLogReadInRawMode(in, disposition);
        // Checked before the cast, so that no value outside the enumeration reaches the map.
        if (!in.failed() && (other < 0 || other > 8 || disposition < 0 ||
                             disposition > static_cast<std::int32_t>(Disposition::SAME_RACE)))
            in.fail("VLLogIRace: disposition out of range");
        if (!in.failed())
            race.dispositions_[other] = static_cast<Disposition>(disposition);
    }
    in >> race.pController_ >> race.pProcess_ >> race.score_ >> race.pTrackedActor_;
    // Observed again once the whole saved game has been read.
    VLLogPersistence::instance().registerObserverLink(&race, &race.pTrackedActor_);
    readSquads(in, race.pSquads_);
    // A null list in the file is replaced by a fresh set of squads.
    if (!race.pSquads_)
        race.pSquads_ = makeSquads();
    race.pSquads_->setPendingReserve(VLLogIRace::nSquads);
    in >> race.type_;
    // As unsigned, a negative value becomes very large, -1 for instance 4294967295, so one
    // comparison catches both ends.
    if (!in.failed() && static_cast<std::uint32_t>(race.type()) > static_cast<std::uint32_t>(VLLogRaceType::AI_REMOTE))
        in.fail("VLLogIRace: unknown race type");
    // Frees the string made by the reading constructor, which would leak when the pointer is read
    // over it.
    delete race.pAIProfileName_;
    race.pAIProfileName_ = nullptr;
    perReadOwnedPointer(in, race.pAIProfileName_);
    if (!race.pAIProfileName_)
        race.pAIProfileName_ = new string;
    in >> race.zoneAlertTime_;
    perReadOwnedPointer(in, race.pAmblePoints_);
    if (!race.pAmblePoints_)
        race.pAmblePoints_ = makeAmblePoints();
    race.pAmblePoints_->setPendingReserve(4);
    vlLogReadInRawMode(in, race.achievement_);
    in >> race.gooeyBlobCount_;
    // The spell is made for a race number, and that has just been read, so a kept one is dropped
    // and looked up again when next asked for.
    race.pPestilence_.reset();
    race.pestilenceLookedUp_ = false;
    // The reading constructor does not register the race, so it happens here, even after a failed
    // read; the destructor removes it.
    VLPhysDataParser::instance().addObserver(&race);
    // Skipped after a failure, when the number or the type may be out of range.
    if (!in.failed())
        VLLogNetwork::instance().setLocalRace(race.number_, race.type() != VLLogRaceType::PC_REMOTE &&
                                                                race.type() != VLLogRaceType::AI_REMOTE);
}

std::ostream& operator<<(std::ostream& out, const VLLogIRace& race)
{
    const void* pAddress = &race;
    return out << "VLLogIRace " << pAddress << " start\n"
               << "VLLogIRace " << pAddress << " end\n";
}
