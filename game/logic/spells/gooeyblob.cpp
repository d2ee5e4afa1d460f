/*
 * Grows a patch of blobs around a target point, holds creatures that stand too near a blob and
 * damages them until the blob goes. The module's affectLocation creates a mass, which runs as a
 * simulation actor in its race's process, owns its blobs through a fixed set of slots and does the
 * work in update: clear gone blobs, bud new ones, expire old ones, catch, damage. A blob observes
 * its own immobile actor and the creatures stuck to it, while the mass observes the race's wizard
 * and ends when he goes. In a network session only the host's mass spawns blobs. Saving writes
 * both types, and loading checks slots, counts and times before the mass may run.
 */
#include "game/logic/spells/gooeyblob.hpp"

#include "game/logic/spells/ispellimpl.hpp"
#include "game/logic/spells/wizard.hpp"

#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/immobileactor.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/orders/aihelper.hpp"
#include "game/logic/scenario/controller.hpp"
#include "game/logic/scenario/gamedata.hpp"
#include "game/logic/scenario/helpers.hpp"
#include "game/logic/scenario/process.hpp"
#include "game/logic/scenario/race.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/services/messagebroker.hpp"
#include "game/logic/services/network.hpp"
#include "game/logic/services/persistence.hpp"

#include "game/data/classdata.hpp"
#include "game/data/dataparser.hpp"
#include "game/data/entityplans.hpp"
#include "game/data/extraspelldata.hpp"
#include "game/data/key.hpp"
#include "game/data/objectdata.hpp"
#include "game/data/savingthrowtable.hpp"
#include "game/data/spelldata.hpp"
#include "game/data/spelldatastore.hpp"
#include "maths/basicrandom.hpp"
#include "maths/eulerangles.hpp"
#include "maths/point2d.hpp"
#include "maths/transform3d.hpp"
#include "navigation/freepositionfinder.hpp"
#include "navigation/manager.hpp"
#include "navigation/obstaclefilter.hpp"
#include "network/network.hpp"
#include "persistence/fundamental.hpp"
#include "persistence/persistence.hpp"
#include "persistence/pvector.hpp"
#include "terrain/levelingame.hpp"
#include "world/animationtable.hpp"
#include "world/deletionqueue.hpp"
#include "world/entity.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace
{
const char* const blobClass = "gooey_blob";
// update returns this as its next interval, and each update deals one full "damagepersecond"
// amount, so a change here changes the damage rate as well as the pace of budding and catching.
constexpr double updateInterval = 1.0;
constexpr std::int32_t raceCap = 200;
constexpr std::int32_t struggleRepetitions = 999;

struct BlobKeys
{
    VLPhysKey maxBlobs = vlPhysKey("maxblobs");
    VLPhysKey maxBlobsPerRace = vlPhysKey("maxblobsperrace");
    VLPhysKey fixedLifetime = vlPhysKey("fixedbloblifetime");
    VLPhysKey randomLifetime = vlPhysKey("randombloblifetime");
    VLPhysKey fixedDelay = vlPhysKey("fixedprespawndelay");
    VLPhysKey randomDelay = vlPhysKey("randomprespawndelay");
    VLPhysKey separation = vlPhysKey("blobseparationdistance");
    VLPhysKey tolerance = vlPhysKey("blobseparationtolerance");
    VLPhysKey stairHeight = vlPhysKey("blobstairheight");
    VLPhysKey damage = vlPhysKey("damagepersecond");
    VLPhysKey stickyRange = vlPhysKey("stickyrange");
};

// The keys are built on the first call, not during static initialisation, so vlPhysKey is not
// called before main starts.
const BlobKeys& keys()
{
    static const BlobKeys blobKeys;
    return blobKeys;
}

// Counts the live blobs of all masses together. createBlob and destroyBlob keep it in step with
// each mass's liveCount_, and loading a mass overwrites it with the saved total.
std::int32_t blobTotalCount = 0;

// Each draw from its own generator, seeded through the recorder on first use.
MexBasicRandom& azimuthRandom()
{
    static MexBasicRandom random;
    return random;
}
MexBasicRandom& lifetimeRandom()
{
    static MexBasicRandom random;
    return random;
}
MexBasicRandom& budDelayRandom()
{
    static MexBasicRandom random;
    return random;
}
MexBasicRandom& directionRandom()
{
    static MexBasicRandom random;
    return random;
}

// Turns a draw into a fraction of the generator's range. Both sides are cast to double first,
// since an integer division would drop the fraction.
double uniform(MexBasicRandom& random)
{
    return static_cast<double>(random.next()) / static_cast<double>(MexBasicRandom::range());
}

const VLPhysSpellData* blobSpell()
{
    return VLPhysSpellDataStore::instance().spellData(std::string_view(blobClass));
}

// A missing spell or missing extra data reads as 0. For "maxblobs" that means a mass with no
// slots, and for "maxblobsperrace" a limit that no race can be under.
std::int32_t intOf(const VLPhysSpellData* pSpell, VLPhysKey key)
{
    return pSpell && pSpell->hasExtraSpellData() ? pSpell->extraSpellData().intValue(key) : 0;
}

double doubleOf(const VLPhysSpellData& spell, VLPhysKey key)
{
    return spell.hasExtraSpellData() ? spell.extraSpellData().doubleValue(key) : 0.0;
}

const VLPhysImmobileObjectData* blobClassData()
{
    return VLPhysDataParser::instance().immobileObjectData(std::string_view(blobClass));
}

// Does no check of its own: callers that cannot be sure of the race number or of the scenario's
// races ask hasRace first.
VLLogIRace& raceOf(std::int32_t race)
{
    return VLLogScenarioImpl::instance().race(race);
}

std::int32_t raceBlobs(std::int32_t race)
{
    return static_cast<std::int32_t>(raceOf(race).gooeyBlobs().size());
}

// Null when the race has no controller, the controller has no wizard, or the wizard is of another
// class, so each caller tests the result.
VLLogWizard* wizardOf(std::int32_t race)
{
    VLLogIRace& object = raceOf(race);
    if (!object.hasController() || !object.controller().hasWizard())
        return nullptr;
    return dynamic_cast<VLLogWizard*>(object.controller().wizard());
}

bool hasRace(std::int32_t race)
{
    return race >= 1 && race <= 8 && VLLogScenarioImpl::instance().hasRaces();
}

// The saving-throw kind of every mass: the first catching mass's spell name, kept for the run.
VLPhysKey stickKind(const VLPhysSpellData& spell)
{
    static const VLPhysKey kind = vlPhysKey(spell.name().c_str());
    return kind;
}

// Whether the scenario still lists the actor. A blob of a saved game that was not finished never
// observed its actors, which may then go without telling it: it touches only listed ones.
bool isListed(const VLLogActor* pActor)
{
    const ctl_pvector<VLLogActor>& actors = VLLogScenario::instance().allActors();
    return std::find(actors.begin(), actors.end(), pActor) != actors.end();
}

W4dEntityAnimation* animationOf(W4dEntity& entity, std::string_view name)
{
    W4dEntityAnimation* pAnimation = nullptr;
    return entity.hasAnimations() && findEntityPlan(entity, name, &pAnimation) ? pAnimation : nullptr;
}
} // namespace

// The spell data may lower the limit but not raise it above raceCap: 150 stays 150, 500 becomes
// 200.
std::int32_t maxBlobsPerRace()
{
    return std::min(intOf(blobSpell(), keys().maxBlobsPerRace), raceCap);
}

// The blob.

VLLogGooeyBlobI::VLLogGooeyBlobI(const MexPoint3d& place, std::int32_t race, double expiry, VLLogGooeyBlobMassI& mass,
                                 std::uint32_t slot)
    : pMass_(&mass), position_(place), slot_(slot), expiryTime_(expiry)
{
    // The constructor reads the spell through the mass when it sets the bud time at its end, so
    // the mass must have its spell before it creates a blob.
    stuck_.setPendingReserve(3);
    const MexTransform3d transform(
        MexEulerAngles(MexRadians(static_cast<float>(uniform(azimuthRandom()) * 2.0 * std::numbers::pi)), 0.0f, 0.0f),
        place);
    const VLPhysStatisticsSource* pStatistics = VLLogScenarioImpl::instance().statisticsSource(race, string(blobClass));
    VLLogImmobileActor* pActor = nullptr;
    // Without a statistics source the actor gets 1 hit point. If no actor can be made, the blob
    // still takes its slot and runs to its expiry, but has nothing to show or to be destroyed.
    if (VLLogActorMaker::createImmobileActor(&VLLogScenario::instance().raceProcess(race), blobClass, transform,
                                             pStatistics ? pStatistics->hitPoints() : 1,
                                             static_cast<VLLogActor::ActorType>(0), &pActor) &&
        pActor)
    {
        pActor_ = pActor;
        if (pActor->hasEntity())
            if (W4dEntityAnimation* pGrow = animationOf(*pActor->pEntity(), "grow"))
                pGrow->play(pActor->pEntity(), worldTimeNow(), 1, 0);
        pActor->attach(this);
        if (VLLogWizard* pWizard = wizardOf(race))
            pActor->setMasterWizard(pWizard);
    }
    resetBudTime(worldTimeNow());
}

VLLogGooeyBlobI::VLLogGooeyBlobI(PerConstructor)
{
}

// Kills the blob's actor and frees the creatures stuck to it. Actors the scenario no longer lists
// are not touched, as their pointers may be stale; isListed compares addresses without following
// them.
VLLogGooeyBlobI::~VLLogGooeyBlobI()
{
    if (VLLogImmobileActor* pActor = pActor_; pActor && isListed(pActor))
    {
        // The blob stops observing before it kills the actor below, so the actor's end is not
        // reported back to a blob that is being destroyed.
        pActor_ = nullptr;
        pActor->detach(this);
        if (pActor->hasEntity())
        {
            W4dEntity* pEntity = pActor->pEntity();
            const double now = worldTimeNow();
            if (W4dEntityAnimation* pCollapse = animationOf(*pEntity, "collapse"))
            {
                const double length = pCollapse->play(pEntity, now, 1, 0);
                // The entity is queued for deletion at the moment the collapse ends, so it can
                // outlast the actor by the animation's length.
                W4dDeletionQueue::instance().add(pEntity, now + length);
            }
            // The dying step finds no animation: the collapse stays.
            pEntity->animations(W4dEntity::AnimationTablePtr(new W4dAnimationTable));
        }
        // Damage equal to the current hit points kills the actor, credited to its own race.
        pActor->takeDamage(pActor->hitPoints(), pActor->race(), false);
    }
    // Each round takes one entry off the list, either through release, which erases the creature,
    // or through pop_back for one that is no longer listed, so the loop ends.
    while (!stuck_.empty())
    {
        if (isListed(stuck_.back()))
            release(*stuck_.back(), false);
        else
            stuck_.pop_back();
    }
}

// Suspends the creature, plays its struggle and observes it, so that beNotified can drop it from
// stuck_ if it dies while held. release undoes the suspension, the listing and the observing.
void VLLogGooeyBlobI::stick(VLLogMobileActor& actor)
{
    actor.suspendForActivity(VLLogActivityCode::SWALLOWED, false);
    if (actor.hasEntity())
        if (W4dEntityAnimation* pStruggle = animationOf(*actor.pEntity(), "struggle"))
            pStruggle->play(actor.pEntity(), worldTimeNow(), struggleRepetitions, 0);
    stuck_.push_back(&actor);
    actor.attach(this);
}

// With detaching set, the call comes from the creature's own notification and leaves the observer
// link alone; otherwise the blob takes itself off the creature here.
void VLLogGooeyBlobI::release(VLLogMobileActor& actor, bool detaching)
{
    actor.resumeFromActivity(VLLogActivityCode::SWALLOWED, false);
    const auto at = std::find(stuck_.begin(), stuck_.end(), &actor);
    if (at != stuck_.end())
        stuck_.erase(at);
    if (!detaching)
        actor.detach(this);
}

void VLLogGooeyBlobI::damageStuck(std::int32_t amount, std::int32_t race)
{
    // Over a copy: a creature killed here goes away and is released.
    const std::vector<VLLogMobileActor*> stuck(stuck_.begin(), stuck_.end());
    // The list is searched again before each hit. If a creature's death also removes another one,
    // that one has left stuck_ and its pointer in the copy must not be followed.
    for (VLLogMobileActor* pActor : stuck)
        if (std::find(stuck_.begin(), stuck_.end(), pActor) != stuck_.end())
            pActor->takeDamage(amount, static_cast<VLPhysRace>(race), false);
}

// Sets the next budding to now plus a fixed delay plus a random share of the random delay. With a
// fixed delay of 2, a random delay of 3 and a draw of 0.5, the blob may bud 3.5 after now.
void VLLogGooeyBlobI::resetBudTime(double now)
{
    const VLPhysSpellData& spell = pMass_->spell();
    budTime_ =
        now + doubleOf(spell, keys().fixedDelay) + uniform(budDelayRandom()) * doubleOf(spell, keys().randomDelay);
}

// Event 0 is taken as the subject going away; other events are ignored. The blob's own actor marks
// the blob gone, a stuck creature is released.
bool VLLogGooeyBlobI::beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t)
{
    if (event != 0)
        return true;
    if (pActor_ && pSubject == pActor_)
    {
        // Destroyed by the mass once the notification is over.
        pActor_ = nullptr;
        // The mass skips a gone blob when it buds or catches, and frees its slot in
        // destroyGoneBlobs at the next update.
        gone_ = true;
        return false;
    }
    for (VLLogMobileActor* pActor : stuck_)
        if (pSubject == pActor)
        {
            release(*pActor, true);
            // release has erased an element of the vector this loop runs over, so its iterators
            // are no longer valid and the loop must stop here.
            break;
        }
    return false;
}

void perWrite(PerOstream& out, const VLLogGooeyBlobI& blob)
{
    // perRead takes the fields in this same order, so a field added or moved here must be added or
    // moved there too.
    out << static_cast<const W4dObserver&>(blob) << blob.pMass_ << blob.pActor_ << blob.position_ << blob.slot_
        << blob.expiryTime_ << blob.budTime_ << blob.stuck_;
}

void perRead(PerIstream& in, VLLogGooeyBlobI& blob)
{
    in >> static_cast<W4dObserver&>(blob);
    perReadLinkPointer(in, blob.pMass_);
    // The actor comes later in its process than the mass: it may be written here.
    in >> blob.pActor_;
    in >> blob.position_ >> blob.slot_ >> blob.expiryTime_ >> blob.budTime_;
    in >> blob.stuck_;
    if (in.failed())
        return;
    if (!blob.pMass_)
    {
        in.fail("a saved gooey blob has no mass");
        return;
    }
    // A NaN or infinite expiry would not compare as less than the current time, and the blob would
    // never run out.
    if (!std::isfinite(blob.expiryTime_) || !std::isfinite(blob.budTime_))
    {
        in.fail("a saved gooey blob's expiry or bud time is not finite");
        return;
    }
    VLLogPersistence& persistence = VLLogPersistence::instance();
    // The links are registered by the address of the pointers themselves, so stuck_ must not grow
    // or shrink while the persistence service still uses those addresses.
    persistence.registerObserverLink(&blob, &blob.pActor_);
    for (std::size_t i = 0; i < blob.stuck_.size(); ++i)
        persistence.registerObserverLink(&blob, &blob.stuck_[i]);
}

// The mass.

std::int32_t VLLogGooeyBlobMassI::blobTotal()
{
    return blobTotalCount;
}

VLLogGooeyBlobMassI* VLLogGooeyBlobMassI::create(const MexPoint3d& centre, const VLPhysSpellData& spell,
                                                 std::int32_t race)
{
    return new VLLogGooeyBlobMassI(centre, spell, race);
}

// Sets up the slots and times, then spawns the first blob where this machine runs the simulation.
// The order matters: createBlob needs the slots, the spell and the position finder. If the first
// blob finds no place, liveCount_ is 0 and the first update ends the mass.
VLLogGooeyBlobMassI::VLLogGooeyBlobMassI(const MexPoint3d& centre, const VLPhysSpellData& spell, std::int32_t race)
    : SimActor(&VLLogScenario::instance().raceProcess(race)), centre_(centre), pSpell_(&spell), race_(race)
{
    const std::int32_t slots = std::max(intOf(pSpell_, keys().maxBlobs), 0);
    slots_.reserve(static_cast<std::size_t>(slots));
    for (std::int32_t i = 0; i < slots; ++i)
        slots_.push_back(nullptr);
    const double duration = spell.createdObjectDuration();
    startTime_ = worldTimeNow();
    endTime_ = startTime_ + duration;
    halfTime_ = startTime_ + duration * 0.5;
    makePositionFinder();
    const NetNetwork& network = NetNetwork::instance();
    networked_ = network.isSessionOpen();
    // A client in a session stops here: its mass makes no blobs, is not added to the race and does
    // not observe the wizard. It just waits for its end time in update.
    if (networked_ && !network.isHost())
        return;
    active_ = true;
    spawnFirstBlob(centre_);
    raceOf(race_).addGooeyBlob();
    observeWizard();
}

// The finder is not part of the saved form, so it is built here. A loaded mass is active from the
// start.
VLLogGooeyBlobMassI::VLLogGooeyBlobMassI(PerConstructor) : SimActor(PerConstructor{}), active_(true)
{
    makePositionFinder();
}

VLLogGooeyBlobMassI::~VLLogGooeyBlobMassI()
{
    // The blobs go first, while the mass they point to still exists.
    for (std::uint32_t slot = 0; slot < slots_.size(); ++slot)
        if (slots_[slot])
            destroyBlob(slot);
    // Only an active mass was added to the race, so only an active one is taken off. hasRace
    // covers the case that the scenario has no races when the mass is destroyed.
    if (active_ && hasRace(race_))
    {
        raceOf(race_).removeGooeyBlob();
        if (observingWizard_)
            if (VLLogWizard* pWizard = wizardOf(race_))
                pWizard->detach(this);
        // Sent after the removal, so the other machines get the lowered count.
        if (networked_)
            sendCount();
    }
}

// Gives the finder the blob class's attributes, height and clearance, so a place is searched for
// with the measures of the actor that will stand there. Without class data the finder keeps no
// filter and its own default distance.
void VLLogGooeyBlobMassI::makePositionFinder()
{
    pFinder_ = std::make_unique<NavFreePositionFinder>(VLLogScenario::instance().navigation());
    pFinder_->setKeepOffLargeObstacles(true);
    if (const VLPhysImmobileObjectData* pClass = blobClassData())
    {
        CtlCountedPtr<NavObstacleFilter> attributes(new NavAttributeFilter(pClass->attributes()));
        attributes->setNext(CtlCountedPtr<NavObstacleFilter>(new NavClearanceFilter(pClass->height(), false)));
        pFinder_->obstacleFilter_ = attributes;
        pFinder_->setMaxDistance(pClass->clearance());
    }
}

void VLLogGooeyBlobMassI::observeWizard()
{
    if (VLLogWizard* pWizard = wizardOf(race_))
    {
        pWizard->attach(this);
        observingWizard_ = true;
    }
}

void VLLogGooeyBlobMassI::sendCount() const
{
    // Without a session broker nothing is sent. A negative count is raised to 0 first, as the cast
    // to 16 unsigned bits would turn -1 into 65535.
    if (VLLogMessageBroker* pBroker = VLLogNetwork::instance().sessionBroker())
        pBroker->sendRaceBlobCount(race_, static_cast<std::uint16_t>(std::max(raceOf(race_).gooeyBlobCount(), 0)));
}

bool VLLogGooeyBlobMassI::beNotified(W4dSubject*, std::int32_t event, std::int32_t)
{
    // The wizard is all the mass observes (its controller may have forgotten it already).
    if (event != 0)
        return true;
    if (observingWizard_)
    {
        // Cleared before the mass is marked dead, so the destructor does not try to detach from a
        // wizard that is going away.
        observingWizard_ = false;
        isDead(true);
    }
    return false;
}

// Returns the time until the next update. Gone blobs are removed first, so that liveCount_ is
// right when it decides whether the mass is finished. Past its end time a mass buds no more but
// goes on catching and damaging until its last blob is gone.
double VLLogGooeyBlobMassI::update(const double&, std::uint32_t)
{
    const double now = worldTimeNow();
    if (!active_)
    {
        // Woken a duration after its first update, at its end time.
        if (now >= endTime_)
            isDead(true);
        return pSpell_->createdObjectDuration();
    }
    destroyGoneBlobs();
    if (liveCount_ == 0)
        isDead(true);
    else
    {
        spawnBlobs(now);
        for (std::uint32_t slot = 0; slot < slots_.size(); ++slot)
            if (slots_[slot] && slots_[slot]->expiryTime() < now)
                destroyBlob(slot);
        // Catching comes before damaging, so a creature caught in this update takes its first
        // damage in the same update.
        catchActors();
        damageStuckActors();
    }
    if (networked_)
        sendCount();
    return updateInterval;
}

void VLLogGooeyBlobMassI::destroyGoneBlobs()
{
    for (std::uint32_t slot = 0; slot < slots_.size(); ++slot)
        if (slots_[slot] && slots_[slot]->isGone())
            destroyBlob(slot);
}

// Moves a wished point to a free place near it, with actors ignored as obstacles. The height comes
// from the terrain, or from the wished point if there is no level. On failure pPlace is left as it
// was.
bool VLLogGooeyBlobMassI::findBlobPlace(const MexPoint3d& point, MexPoint3d* pPlace) const
{
    const VLPhysSpellData* pBlobSpell = blobSpell();
    const float tolerance = pBlobSpell ? static_cast<float>(doubleOf(*pBlobSpell, keys().tolerance)) : 0.0f;
    MexPoint2d found;
    if (!pFinder_->find(MexPoint2d(point.x(), point.y()), tolerance, NavFreePositionFinder::IGNORE_ACTORS, found))
        return false;
    const LevelInGame* pLevel = VLLogScenario::instance().gameData().level();
    const float z = pLevel ? pLevel->terrainHeight(found.x(), found.y()) : point.z();
    *pPlace = MexPoint3d(found.x(), found.y(), z);
    return true;
}

void VLLogGooeyBlobMassI::spawnFirstBlob(const MexPoint3d& point)
{
    MexPoint3d place;
    if (raceBlobs(race_) < maxBlobsPerRace() - 1 && findBlobPlace(point, &place))
        createBlob(place);
}

// Puts a blob in the first empty slot and does nothing if all are taken. Its expiry is the fixed
// lifetime plus a random share of the random one: 10 fixed, 6 random and a draw of 0.25 give 11.5.
void VLLogGooeyBlobMassI::createBlob(const MexPoint3d& place)
{
    const auto empty = std::find(slots_.begin(), slots_.end(), nullptr);
    if (empty == slots_.end())
        return;
    const auto slot = static_cast<std::uint32_t>(empty - slots_.begin());
    const double expiry = worldTimeNow() + doubleOf(*pSpell_, keys().fixedLifetime) +
                          uniform(lifetimeRandom()) * doubleOf(*pSpell_, keys().randomLifetime);
    slots_[slot] = new VLLogGooeyBlobI(place, race_, expiry, *this, slot);
    ++liveCount_;
    ++blobTotalCount;
    // The radius grows to the farthest blob made so far and is not reduced when blobs go.
    // catchActors uses it as its search radius around the centre.
    radius_ = std::max(radius_, static_cast<float>(centre_.euclideanDistance(place)));
}

void VLLogGooeyBlobMassI::destroyBlob(std::uint32_t slot)
{
    if (slot >= slots_.size() || !slots_[slot])
        return;
    VLLogGooeyBlobI* pBlob = slots_[slot];
    // The slot is emptied before the delete, because the blob's destructor kills an actor and
    // frees creatures, and whatever that sets off must not find the dying blob in the slots.
    slots_[slot] = nullptr;
    delete pBlob;
    --liveCount_;
    --blobTotalCount;
}

// Lets ready blobs bud until the mass reaches its target size, within the race's limit. Each
// success gives the parent a new bud time; a parent that finds no place keeps its old one and may
// try again at the next update.
void VLLogGooeyBlobMassI::spawnBlobs(double now)
{
    const auto maxBlobs = static_cast<std::int32_t>(slots_.size());
    const std::int32_t perRace = maxBlobsPerRace();
    const std::int32_t raceCount = raceBlobs(race_);
    if (now >= endTime_ || liveCount_ >= maxBlobs || raceCount >= perRace - 1 || maxBlobs == 0)
        return;
    std::int32_t target = maxBlobs;
    if (now <= halfTime_)
    {
        const double half = (endTime_ - startTime_) * 0.5;
        // The target rises evenly over the first half of the duration and is the full number after
        // it. With 20 slots and a duration of 40, 5 after the start gives 5 / 20 * 20 = 5 blobs;
        // with 3 alive, 2 are to be made.
        target = half > 0.0 ? static_cast<std::int32_t>((now - startTime_) / half * maxBlobs) : maxBlobs;
    }
    std::int32_t toMake = std::min(target - liveCount_, perRace - raceCount);
    if (toMake <= 0)
        return;
    const double separation = doubleOf(*pSpell_, keys().separation);
    const double stair = doubleOf(*pSpell_, keys().stairHeight);
    constexpr double sixth = std::numbers::pi / 3.0;
    std::int32_t made = 0;
    std::int32_t visited = 0;
    // Only filled slots count as visited, so the loop ends only if liveCount_ matches the filled
    // slots. The cursor is kept between updates, so budding goes on from where it stopped instead
    // of favouring the low slots.
    while (visited < liveCount_ && made < toMake)
    {
        VLLogGooeyBlobI* pBlob = slots_[static_cast<std::size_t>(spawnCursor_)];
        spawnCursor_ = (spawnCursor_ + 1) % maxBlobs;
        if (!pBlob)
            continue;
        ++visited;
        if (pBlob->isGone() || !pBlob->readyToBud(now))
            continue;
        // Picks a start angle in steps of 60 degrees: a draw of 0.5 gives trunc(2.5) = 2, so 120
        // degrees. The tries go round from there, then straight along plus y and minus y.
        const double a0 = std::trunc(5.0 * uniform(directionRandom())) * sixth;
        double directions[9];
        for (int m = 0; m < 7; ++m)
            directions[m] = a0 + m * sixth;
        directions[7] = std::numbers::pi / 2.0;
        directions[8] = 3.0 * std::numbers::pi / 2.0;
        const MexPoint3d& from = pBlob->position();
        for (const double direction : directions)
        {
            const MexPoint3d candidate(from.x() + static_cast<float>(separation * std::cos(direction)),
                                       from.y() + static_cast<float>(separation * std::sin(direction)), from.z());
            MexPoint3d place;
            // The height difference is cut to a whole number before the comparison: with a stair
            // height of 1, a step of 1.9 counts as 1 and passes, while 2.0 is refused.
            if (!findBlobPlace(candidate, &place) || std::trunc(std::fabs(from.z() - place.z())) > stair)
                continue;
            createBlob(place);
            pBlob->resetBudTime(now);
            ++made;
            break;
        }
    }
}

// Sticks standing creatures to the blobs they are near. One that moves or cannot start the
// swallowed activity is passed over.
void VLLogGooeyBlobMassI::catchActors()
{
    const VLPhysKey kind = stickKind(*pSpell_);
    VLPhysSavingThrowTable& savingThrows = VLPhysSavingThrowTable::instance();
    const auto range = static_cast<float>(doubleOf(*pSpell_, keys().stickyRange));
    const ctl_pvector<VLLogActor> near =
        VLLogAIHelper::actorsNear(centre_, radius_, NavRaceMask(1u), 0, VLLogAIHelper::EXCLUDE_IMMOBILE);
    for (VLLogActor* pActor : near)
    {
        auto* pMobile = dynamic_cast<VLLogMobileActor*>(pActor);
        if (!pMobile || !pMobile->canStartActivity(VLLogActivityCode::SWALLOWED) || pMobile->isMoving())
            continue;
        MexPoint3d position;
        pMobile->position(&position);
        for (VLLogGooeyBlobI* pBlob : slots_)
        {
            if (!pBlob || pBlob->isGone() || pBlob->position().euclideanDistance(position) > range)
                continue;
            // A creature rolls once for each blob in range until a roll fails, so standing among
            // several blobs makes being caught more likely. The break keeps it from sticking to
            // two blobs at once.
            if (!savingThrows.roll(kind, pMobile->physicalData().savingThrowModifier(kind)))
            {
                pBlob->stick(*pMobile);
                break;
            }
        }
    }
}

void VLLogGooeyBlobMassI::damageStuckActors()
{
    // The cast drops the fraction: 2.9 per second deals 2, and anything below 1 deals nothing.
    const auto damage = static_cast<std::int32_t>(doubleOf(*pSpell_, keys().damage));
    for (VLLogGooeyBlobI* pBlob : slots_)
        if (pBlob)
            pBlob->damageStuck(damage, race_);
}

void perWrite(PerOstream& out, const VLLogGooeyBlobMassI& mass)
{
    out << static_cast<const SimActor&>(mass) << mass.centre_;
    perWriteRaw(out, mass.race_);
    out << mass.startTime_ << mass.halfTime_ << mass.endTime_ << mass.slots_ << mass.liveCount_ << mass.spawnCursor_
        << mass.radius_;
    // Each mass writes the total over all masses, so loading assigns it and does not add it up.
    perWriteRaw(out, blobTotalCount);
    out << mass.observingWizard_;
}

void perRead(PerIstream& in, VLLogGooeyBlobMassI& mass)
{
    in >> static_cast<SimActor&>(mass) >> mass.centre_;
    perReadRaw(in, mass.race_);
    in >> mass.startTime_ >> mass.halfTime_ >> mass.endTime_ >> mass.slots_ >> mass.liveCount_ >> mass.spawnCursor_ >>
        mass.radius_;
    std::int32_t total = 0;
    perReadRaw(in, total);
    in >> mass.observingWizard_;
    if (in.failed())
        return;
    // The spell is not saved but looked up again, so a loaded mass follows the current spell data.
    mass.pSpell_ = blobSpell();
    if (!mass.pSpell_)
    {
        in.fail("a saved gooey blob mass finds no spell \"gooey_blob\"");
        return;
    }
    if (mass.race_ < 1 || mass.race_ > 8)
    {
        in.fail("a saved gooey blob mass's race is not 1 to 8");
        return;
    }
    // The target in spawnBlobs is computed from these times and cast to an integer, which is
    // undefined for NaN, and an infinite end time would let the mass bud without end.
    if (!std::isfinite(mass.startTime_) || !std::isfinite(mass.halfTime_) || !std::isfinite(mass.endTime_))
    {
        in.fail("a saved gooey blob mass's times are not finite");
        return;
    }
    const auto maxBlobs = static_cast<std::size_t>(std::max(intOf(mass.pSpell_, keys().maxBlobs), 0));
    if (mass.slots_.size() > maxBlobs || mass.slots_.empty())
    {
        in.fail("a saved gooey blob mass holds more slots than \"maxblobs\" or none");
        return;
    }
    std::int32_t live = 0;
    for (std::uint32_t slot = 0; slot < mass.slots_.size(); ++slot)
        if (VLLogGooeyBlobI* pBlob = mass.slots_[slot])
        {
            ++live;
            // A blob names one slot, so this also refuses the same blob in two slots, which the
            // mass would otherwise delete twice.
            if (pBlob->slot() != slot || &pBlob->mass() != &mass)
            {
                in.fail("a saved gooey blob lies in another slot or mass than it names");
                return;
            }
        }
    // spawnBlobs relies on both numbers: it indexes the slots with the cursor unchecked, and a
    // count above the filled slots could keep its loop from ending.
    if (live != mass.liveCount_ || mass.spawnCursor_ < 0 ||
        mass.spawnCursor_ >= static_cast<std::int32_t>(mass.slots_.size()) || !std::isfinite(mass.radius_))
    {
        in.fail("a saved gooey blob mass's count, cursor or radius does not fit its slots");
        return;
    }
    blobTotalCount = total;
    if (mass.observingWizard_)
    {
        // The saved flag only tells that there was a wizard to observe. It is cleared, and
        // observeWizard sets it again only if it finds one to attach to.
        mass.observingWizard_ = false;
        if (hasRace(mass.race_))
            mass.observeWizard();
    }
}

void vlLogRegisterGooeyBlobs(Persistence& persistence)
{
    persistence.registerClass<VLLogGooeyBlobMassI>();
    persistence.registerClass<VLLogGooeyBlobI>();
}

// The module.

std::int32_t VLLogIGooeyBlobSpellEffectorModule::race() const
{
    if (spell().casterIsWizard())
        return static_cast<std::int32_t>(spell().caster()->race());
    return static_cast<std::int32_t>(spell().race());
}

// Uses the same race limit as spawnFirstBlob, so a cast is refused when the first blob would be:
// with a limit of 10, the race may have at most 8.
bool VLLogIGooeyBlobSpellEffectorModule::canTargetLocation(const MexPoint3d& point) const
{
    const std::int32_t own = race();
    return hasRace(own) && raceBlobs(own) < maxBlobsPerRace() - 1 && VLLogAIHelper::isSpaceFree(1.01f, 0, 1.01f, point);
}

// The result of create is not kept: the mass joins the race's process in its constructor and marks
// itself dead when it is done.
void VLLogIGooeyBlobSpellEffectorModule::affectLocation(const MexPoint3d& point)
{
    const std::int32_t own = race();
    if (hasRace(own))
        VLLogGooeyBlobMassI::create(point, spellData(), own);
}
