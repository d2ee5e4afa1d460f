#pragma once
// VLLogIRace: one of the nine race slots of a battle (0 the world's own race, 1 to 8 the sides).
// It keeps its number and type, its dispositions toward the other races, its process and
// controller (made by setType; the simulation manager deletes both at teardown), its score, the
// lists of its actors, ten squads, its AI profile, amble points, mana income, the time of the last
// zone alert, its achievement, its gooey blobs, and the creature it tracks (the one it summoned
// last, observed while set).
//
// The mana income is measured on world time, at most once per 10 s; zone alerts read world time.
// Removing an actor the race does not hold changes nothing. Main thread only.
//
// Saved under "VLLogIRace": the number (4 raw bytes), the dispositions (count, then race and
// disposition, raw-mode 4 bytes each), the controller and process pointers, the score in place,
// the tracked actor pointer, the squads as a "ctl_pvector" pointer, the type as a "UtlProperty",
// the profile name as a string pointer, the zone alert time, the amble points as a "ctl_vector"
// pointer, the achievement (raw-mode) and the gooey-blob count. The actor lists fill again as the
// actors rejoin the world.

#include "game/logic/scenario/enumerations.hpp"
#include "game/logic/scenario/score.hpp"

#include "containers/pvector.hpp"
#include "containers/string.hpp"
#include "containers/vector.hpp"
#include "game/data/dataparser.hpp"
#include "maths/point2d.hpp"
#include "persistence/persistence.hpp"
#include "simulation/discreteevent.hpp"
#include "utility/property.hpp"
#include "world/observer.hpp"

#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>
#include <string_view>

class NavRaceRelations;
class VLLogActor;
class VLLogController;
class VLLogIRaceThreatResponder;
class VLLogProcess;
class VLLogSpell;
class VLLogSquad;
class VLPhysAIProfile;

class VLLogIRace : public W4dObserver, public VLPhysDataObserver
{
public:
    static constexpr std::uint32_t nSquads = 10;
    // Seconds of world time between two measurements of the mana income.
    static constexpr double manaMeasureInterval = 10.0;

    // Type AI, SAME_RACE toward itself, ten squads, a quick-battle AI profile; observes the data.
    explicit VLLogIRace(std::int32_t number);
    // Empty lists and a score of race 0; the rest is read.
    explicit VLLogIRace(PerConstructor);
    // Stops tracking, deletes the squads (last first) and leaves the data observers. The process
    // and the controller belong to the simulation manager.
    ~VLLogIRace() override;
    VLLogIRace(const VLLogIRace&) = delete;
    VLLogIRace& operator=(const VLLogIRace&) = delete;

    // Once per race: makes the process and the controller, and tells the logic's network state
    // whether this computer drives the race (not for PC_REMOTE and AI_REMOTE). A race that has a
    // type keeps its process and gets a new controller (the old one goes, handing its wizard on);
    // a think is scheduled when the race becomes AI.
    void setType(VLLogRaceType type);
    VLLogRaceType type() const { return type_.value(); }
    std::int32_t number() const { return number_; }
    bool isAIWithProfile() const;

    bool hasController() const { return pController_ != nullptr; }
    VLLogController& controller() const { return *pController_; }
    bool hasProcess() const { return pProcess_ != nullptr; }
    VLLogProcess& process() const { return *pProcess_; }

    bool hasDispositionTo(std::int32_t race) const;
    // NEUTRAL when never set.
    Disposition dispositionTo(std::int32_t race) const;
    // Also marks the race friendly or not in the navigation space's race relations (when there is
    // one) and, in a network session, sends it when this computer drives the race (type 37).
    void setDispositionTo(std::int32_t race, Disposition disposition);

    // A mobile actor joins the mobile list; an immobile "gooey_blob" the gooey blobs only; any
    // other immobile actor the immobile list, and the usable objects when its class can cast
    // spells remotely.
    void addActor(VLLogActor* pActor);
    void removeActor(VLLogActor* pActor);
    const ctl_vector<VLLogActor*>& allActors() const { return allActors_; }
    const ctl_pvector<VLLogActor>& mobileActors() const { return mobileActors_; }
    const ctl_pvector<VLLogActor>& immobileActors() const { return immobileActors_; }
    const ctl_pvector<VLLogActor>& gooeyBlobs() const { return gooeyBlobs_; }
    const ctl_vector<VLLogActor*>& usableObjects() const { return usableObjects_; }
    bool holdsActor(const VLLogActor* pActor) const;
    bool holdsMobileActor(const VLLogActor* pActor) const;
    bool holdsImmobileActor(const VLLogActor* pActor) const;
    bool holdsGooeyBlob(const VLLogActor* pActor) const;
    bool holdsUsableObject(const VLLogActor* pActor) const;
    // The first actor whose class (the game data's) has the name; null when none.
    VLLogActor* findActorOfClass(std::string_view className) const;

    // Kept by the gooey blobs themselves and by the messages of their masses.
    void addGooeyBlob() { ++gooeyBlobCount_; }
    void removeGooeyBlob() { --gooeyBlobCount_; }
    std::int32_t gooeyBlobCount() const { return gooeyBlobCount_; }
    void setGooeyBlobCount(std::int32_t count) { gooeyBlobCount_ = count; }

    bool hasSquad(std::uint32_t i) const { return i < pSquads_->size(); }
    VLLogSquad& squad(std::uint32_t i) const { return *(*pSquads_)[i]; }

    VLLogScore& score() { return score_; }
    const VLLogScore& score() const { return score_; }
    // 0 failed, 1 succeeded, 2 spectated.
    std::int32_t achievement() const { return achievement_; }
    void setAchievement(std::int32_t value) { achievement_ = value; }
    // "failed", "succeeded" and "spectated", compared exactly, give 0, 1 and 2; any other name
    // false, the value untouched.
    static bool achievementFromName(std::string_view name, std::int32_t& value);

    bool hasTrackedActor() const { return pTrackedActor_ != nullptr; }
    VLLogActor* trackedActor() const { return pTrackedActor_; }
    // The race's casterless handle of "pestilence", with which the logic casts the race's
    // pestilence; null when the spell store holds no such spell. Made on the first call after the
    // race is made or read (the store reads its file on its first use, which a race made before
    // the data are in place must not trigger) and again after a re-read of the data.
    VLLogSpell* pestilenceSpell() const;
    void track(VLLogActor* pActor);
    void stopTracking();

    void addManaIncome(double amount);
    // The mana received since the last measurement over the time since then, measured again when
    // more than 10 s of world time have passed; the stored rate otherwise.
    float manaIncomeRate();

    void stampZoneAlert();
    bool zoneAlertWithin(double seconds) const;

    // Null until one is selected.
    const VLPhysAIProfile* aiProfile() const { return pAIProfile_; }
    const string& aiProfileName() const { return *pAIProfileName_; }
    // A name the profile store does not know keeps the profile held, or, without one, takes a
    // quick-battle profile, with a user warning.
    void setAIProfile(const string& name);
    // The quick-battle profile named by the wizard's class, else one drawn by the store.
    void resetAIProfile();
    // A race callback event delay simulation seconds from now; it calls think. Nothing while one
    // waits already: a race has one think pending at a time, however often it turns AI.
    void scheduleThink(double delay);
    // Only for an AI race: makes the threat responder at the first think, lets it answer the
    // enemy wizards, then schedules the next think a second later.
    void think();
    // Null until the first think of an AI race.
    const VLLogIRaceThreatResponder* threatResponder() const { return pThreatResponder_.get(); }
    // After a saved game was read: the profile again, and every disposition toward another race,
    // and a think 5 s later.
    void restoreAfterLoad();

    void addAmblePoint(const MexPoint2d& point);
    bool hasAmblePoints() const { return !pAmblePoints_->empty(); }
    const ctl_vector<MexPoint2d>& amblePoints() const { return *pAmblePoints_; }

    // Event 0 from the tracked creature forgets it; so does event 1 with data 7 (it changed race)
    // when its race is no longer this one.
    bool beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t data) override;
    // The profile is looked up again unless it is "**GENERIC**".
    void dataReloaded() override;

    static const char* perClassName() { return "VLLogIRace"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogIRace& race);
    friend void perRead(PerIstream& in, VLLogIRace& race);

    // "VLLogIRace <address> start" and "VLLogIRace <address> end".
    friend std::ostream& operator<<(std::ostream& out, const VLLogIRace& race);

private:
    UtlProperty<VLLogRaceType> type_ = VLLogRaceType::AI;
    std::int32_t number_ = 0;
    std::map<std::int32_t, Disposition> dispositions_;
    VLLogController* pController_ = nullptr;
    ctl_vector<VLLogActor*> allActors_;
    ctl_pvector<VLLogActor> mobileActors_;
    ctl_pvector<VLLogActor> immobileActors_;
    VLLogProcess* pProcess_ = nullptr;
    VLLogScore score_;
    VLLogActor* pTrackedActor_ = nullptr;
    // Owned, with the squads.
    ctl_pvector<VLLogSquad>* pSquads_ = nullptr;
    float manaIncomeRate_ = 0.0f;
    float manaIncome_ = 0.0f;
    double nextManaMeasure_ = 0.0;
    double zoneAlertTime_ = 0.0;
    // Owned.
    string* pAIProfileName_ = nullptr;
    const VLPhysAIProfile* pAIProfile_ = nullptr;
    std::int32_t achievement_ = 0;
    ctl_vector<VLLogActor*> usableObjects_;
    // Owned.
    ctl_vector<MexPoint2d>* pAmblePoints_ = nullptr;
    std::int32_t gooeyBlobCount_ = 0;
    ctl_pvector<VLLogActor> gooeyBlobs_;
    mutable std::unique_ptr<VLLogSpell> pPestilence_;
    std::unique_ptr<VLLogIRaceThreatResponder> pThreatResponder_;
    mutable bool pestilenceLookedUp_ = false;
    // The last think scheduled, shared with the event diary (not saved: a read race schedules
    // its own).
    SimDiscreteEvent::Ptr pThink_;
};

// Marks race friend in race's entry of the relations (ALLY, PARTY_MEMBER and, with sameRaceIsFriend,
// SAME_RACE) or clears it, keeping the entry's count; the entry is written back only when it changes.
void vlLogMarkFriend(NavRaceRelations& relations, std::int32_t race, std::int32_t friendRace, Disposition disposition,
                     bool sameRaceIsFriend);
