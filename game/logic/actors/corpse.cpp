/*
 * Runs a dead actor's body from its death animation to its end. update drives the states: DYING
 * lasts until its animation or fall is over, LYING wears the body down while it fades and looks
 * for an eater, and RISING ends either in a new creature or, if the raiser has gone, in DYING
 * again. body_ runs from 1, whole, down to 0, and sets both the fade and the health of a raised
 * creature. The corpse owns the physical actor until completeRaise hands it over, and gives up its
 * world id just once, in leaveWorld.
 */
#include "game/logic/actors/corpse.hpp"

#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/orders/aihelper.hpp"
#include "game/logic/orders/eatcorpseoperation.hpp"
#include "game/logic/orders/ioperationsminister.hpp"
#include "game/logic/orders/istrategyqueue.hpp"
#include "game/logic/scenario/helpers.hpp"
#include "game/logic/scenario/localactorstracker.hpp"
#include "game/logic/scenario/process.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/worldobjectsstore.hpp"
#include "game/logic/services/messagebroker.hpp"
#include "game/logic/services/network.hpp"

#include "game/data/actor.hpp"
#include "game/data/classdata.hpp"
#include "game/data/dataparser.hpp"
#include "game/data/entityplans.hpp"
#include "game/data/extraspelldata.hpp"
#include "game/data/key.hpp"
#include "game/data/spelldata.hpp"
#include "game/data/spelldatastore.hpp"
#include "game/data/generaldata.hpp"
#include "maths/point2d.hpp"
#include "maths/transform3d.hpp"
#include "motion/linearmotionplan.hpp"
#include "navigation/freepositionfinder.hpp"
#include "navigation/manager.hpp"
#include "navigation/racemask.hpp"
#include "navigation/terrain.hpp"
#include "network/network.hpp"
#include "utility/textutilities.hpp"
#include "world/animationtable.hpp"
#include "world/entity.hpp"
#include "world/globalplanadaptor.hpp"
#include "world/icomposite.hpp"
#include "world/physicalobject.hpp"
#include "world/soundmanager.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace
{
// The health of a raised creature: low plus span times the body, percentages of the spell
// "raise_dead" read once.
struct RaiseHealth
{
    float low = 0.0f;
    float span = 0.0f;
};

// With a minimum of 20 and a maximum of 80, low is 0.2 and span 0.6, so a half-decayed body rises
// with 0.5. Without the spell both stay 0.
RaiseHealth raiseHealth()
{
    RaiseHealth health;
    const VLPhysSpellData* pSpell = VLPhysSpellDataStore::instance().spellData("raise_dead");
    if (!pSpell)
        return health;
    const VLPhysExtraSpellData& extra = pSpell->extraSpellData();
    const double low = extra.doubleValue(vlPhysKey("minhealthafterraise"));
    const double high = extra.doubleValue(vlPhysKey("maxhealthafterraise"));
    health.low = static_cast<float>(low / 100.0);
    health.span = static_cast<float>((high - low) / 100.0);
    return health;
}

constexpr float EATER_RADIUS = 20.0f;
// Height differences up to this count as level ground, so a body resting on the terrain does not
// start a fall.
constexpr float LEVEL_DROP = 0.01f;

const VLPhysGeneralData& generalData()
{
    return VLPhysDataParser::instance().generalData();
}

// The fading pieces of a composite: its links that carry a renderable visual, in link order.
std::vector<W4dEntity*> fadingPieces(W4dEntity& entity)
{
    std::vector<W4dEntity*> pieces;
    for (W4dEntity* pLink : entity.composite().links())
        if (pLink->hasPhysicalObject() && pLink->physicalObject()->isRenderable())
            pieces.push_back(pLink);
    return pieces;
}

double animationDuration(W4dEntity& entity, const char* pName, W4dEntityAnimation** ppAnimation)
{
    *ppAnimation = nullptr;
    // The null set above lets the caller tell a missing animation from one that lasts no time.
    return findEntityPlan(entity, pName, ppAnimation) ? (*ppAnimation)->duration() : 0.0;
}
} // namespace

VLLogCorpse::VLLogCorpse(VLPhysActor* pPhysicalActor, VLLogActor::ActorType type)
    : VLLogCorpse(pPhysicalActor, type, pPhysicalActor->entity().clientData())
{
}

VLLogCorpse::VLLogCorpse(VLPhysActor* pPhysicalActor, VLLogActor::ActorType type, std::uint32_t worldId)
    : SimActor(&VLLogScenario::instance().neutralProcess(), &pPhysicalActor->entity()),
      pPhysicalActor_(pPhysicalActor), actorType_(type)
{
    W4dSubject::position(&position_);
    // Decay is measured from lastUpdate_, so it must hold a real time before the first update.
    lastUpdate_ = stateEnd_ = worldTimeNow();
    clientData(worldId);
    VLLogScenario::instance().worldObjectsStore().addCorpse(this);
    inWorld_ = true;
    // Comes after the position has been read, since the search centre is copied from it.
    startLookingForEaters();
}

VLLogCorpse::VLLogCorpse(PerConstructor)
    : SimActor(PerConstructor{}), pPhysicalActor_(nullptr), actorType_(VLLogActor::CREATURE)
{
}

void VLLogCorpse::startLookingForEaters()
{
    if (!isEdible())
        return;
    eaterCentre_ = MexPoint2d(position_.x(), position_.y());
    looksForEaters_ = true;
}

void VLLogCorpse::restoreAfterLoad()
{
    // A corpse that was already looking keeps the centre it has.
    if (!looksForEaters_)
        startLookingForEaters();
}

VLLogCorpse::~VLLogCorpse()
{
    // A raised corpse has passed its physical actor to the creature, and deleting it here would
    // take it from under that creature.
    if (state_ != RAISED)
        delete pPhysicalActor_;
    leaveWorld();
}

void VLLogCorpse::leaveWorld()
{
    // Both giveUpWorldId and the destructor come here. The flag keeps the second call from freeing
    // an id that may belong to another actor by then.
    if (!inWorld_)
        return;
    if (pRaiser_)
        pRaiser_->detach(this);
    pRaiser_ = nullptr;
    VLLogScenario& scenario = VLLogScenario::instance();
    scenario.freeActorId(clientData());
    scenario.worldObjectsStore().removeCorpse(this);
    inWorld_ = false;
}

const VLPhysObjectData* VLLogCorpse::classData() const
{
    return pPhysicalActor_->objectData();
}

VLPhysRace VLLogCorpse::physicalActorRace() const
{
    return pPhysicalActor_->race();
}

bool VLLogCorpse::isEdible() const
{
    // The class data can be null, and such a corpse is not edible.
    const VLPhysObjectData* pData = classData();
    return pData && pData->edibility() == EDIBLE;
}

void VLLogCorpse::startDying()
{
    W4dEntity& entity = *pEntity();
    entity.clearAnimationsRecursive();
    if (W4dSoundManager::exists())
        W4dSoundManager::instance().stop(&entity);
    // A fall brings its own animations, so "Dying" is played only when fall returns 0.
    double t = fall();
    if (t == 0.0 && entity.hasAnimations())
    {
        W4dEntityAnimation* pDying = nullptr;
        if (!findEntityPlan(entity, "Dying", &pDying))
        {
            const std::string text =
                std::string("Entity ") + entity.name().text().c_str() + " does not have a 'Dying' animation specified\n";
            utlReportInformation(text.c_str());
        }
        else
            t = pDying->play(&entity, worldTimeNow(), 1, 0);
    }
    // With neither a fall nor an animation t is 0, and the next update already turns the corpse to
    // LYING.
    stateEnd_ = worldTimeNow() + t;
    state_ = DYING;
    // A dying corpse has no raiser; this also drops one left from a raise that was cut short.
    if (pRaiser_)
        pRaiser_->detach(this);
    pRaiser_ = nullptr;
}

// Drops a body that is above the ground and returns how long that takes, or 0 if there is nothing
// to fall. It picks a landing point, starts the falling and lying animations and moves the entity
// in a straight line between the two points.
double VLLogCorpse::fall()
{
    VLLogScenario& scenario = VLLogScenario::instance();
    if (!scenario.hasNavigation())
        return 0.0;
    W4dEntity& entity = *pEntity();
    const MexTransform3d from = entity.globalTransform();
    const MexPoint3d at = from.position();
    NavManager& space = scenario.navigation();
    const float ground = space.terrain().height(at.x(), at.y());
    const float drop = at.z() - ground;
    // Written as a negated comparison so that a height that is not a number also means no fall.
    if (!(drop > LEVEL_DROP))
        return 0.0;

    // Straight down is the fallback; a free position nearby replaces it only if it too lies lower
    // than the body.
    MexPoint3d landing(at.x(), at.y(), ground);
    const VLPhysObjectData* pData = classData();
    const float radius =
        pData && pData->isMobile() ? static_cast<const VLPhysMobileObjectData*>(pData)->interactionClearance() : 1.0f;
    const VLPhysGeneralData& general = generalData();
    NavFreePositionFinder finder(space);
    finder.setMaxDistance(radius * general.freeSpaceRadiusFactor());
    MexPoint2d free;
    if (finder.find(MexPoint2d(at.x(), at.y()), radius, NavFreePositionFinder::IGNORE_ACTORS, free))
    {
        const float height = space.terrain().height(free.x(), free.y());
        if (at.z() - height > LEVEL_DROP)
            landing = MexPoint3d(free.x(), free.y(), height);
    }

    W4dEntityAnimation* pFalling = nullptr;
    double loop = animationDuration(entity, "Falling", &pFalling);
    if (!pFalling)
        loop = 1.0;
    double fallTime = (at.z() - landing.z()) / general.dropSpeed();
    // The time is rounded to whole loops, at least one, so the animation is not cut off on
    // landing. A drop of 10 at a speed of 4 takes 2.5; with a loop of 0.8 that is 3 loops, and the
    // fall lasts 2.4.
    const double loops = std::max(1.0, std::round(fallTime / loop));
    fallTime = loops * loop;

    const double now = worldTimeNow();
    if (pFalling)
    {
        // A fall from a damaged save's height can count more loops than a play count holds.
        const double most = static_cast<double>(std::numeric_limits<std::uint32_t>::max());
        pFalling->play(&entity, now, static_cast<std::uint32_t>(std::min(loops, most)), 0);
    }
    W4dEntityAnimation* pLying = nullptr;
    // Starts when the fall ends, so the two animations follow each other.
    if (findEntityPlan(entity, "LyingFlat", &pLying))
        pLying->play(&entity, now + fallTime, 1, 0);
    // Copied from the starting transform so that only the position changes during the fall.
    MexTransform3d to = from;
    to.setPosition(landing);
    w4dAddGlobalPlan(entity, PhysMotionPlan::PlanPtr(new PhysLinearMotionPlan(from, to, fallTime)), now, 1, 0);
    // Set to the landing point at once, while the entity is still on its way down.
    position_ = landing;
    return fallTime;
}

double VLLogCorpse::update(const double&, std::uint32_t)
{
    const double now = worldTimeNow();
    double next = 0.5;
    switch (state_)
    {
    case DYING:
        if (now >= stateEnd_)
        {
            state_ = LYING;
            // Reset on each entry to LYING, so the bounding volume is worked out again after a
            // raise that failed.
            lyingBegun_ = false;
        }
        break;
    case LYING:
        if (!lyingBegun_)
        {
            pEntity()->updateBoundingVolume();
            lyingBegun_ = true;
        }
        // The body loses the elapsed share of the decay period: 0.5 out of a period of 50 takes
        // off 0.01.
        body_ -= static_cast<float>((now - lastUpdate_) / generalData().corpseDecayPeriod());
        if (body_ <= 0.0f)
        {
            body_ = 0.0f;
            isDead(true);
            next = 0.0;
        }
        else
        {
            if (isEdible())
                lookForEater();
            updateFade();
            next = 0.1;
        }
        break;
    case RISING:
        if (now > riseEnd_)
        {
            // The raiser may have gone while the body was standing up; beNotified has then cleared
            // the pointer, and the body falls back.
            if (pRaiser_)
            {
                pEntity()->updateBoundingVolume();
                completeRaise();
            }
            else
                startDying();
        }
        break;
    case RAISED:
        break;
    }
    // Updated in every state, so time spent dying or rising is not charged as decay once the body
    // lies.
    lastUpdate_ = now;
    return next;
}

void VLLogCorpse::updateFade()
{
    W4dEntity& entity = *pEntity();
    if (!entity.isComposite())
    {
        entity.meshInstanceAlpha(body_);
        return;
    }
    const std::vector<W4dEntity*> pieces = fadingPieces(entity);
    const std::size_t c = pieces.size();
    if (c == 0)
        return;
    const float gone = 1.0f - body_;
    // The pieces vanish one after another from the end of the list, and k of them are wholly gone.
    // With 4 pieces and a body of 0.625, gone is 0.375 and k is 1: the last piece gets 0, the one
    // before it 0.5, and the first two are not touched.
    const auto k = std::min(c, static_cast<std::size_t>(static_cast<float>(c) * gone));
    // The vanished pieces are set again on each call, which restores the right picture after
    // restoreFade has made them all visible.
    for (std::size_t i = c - k; i < c; ++i)
        pieces[i]->meshInstanceAlpha(0.0f);
    if (k < c)
    {
        const float share = 1.0f / static_cast<float>(c);
        pieces[c - k - 1]->meshInstanceAlpha(1.0f - std::fmod(gone, share) * static_cast<float>(c));
    }
}

void VLLogCorpse::restoreFade()
{
    W4dEntity& entity = *pEntity();
    if (!entity.isComposite())
    {
        entity.meshInstanceAlpha(1.0f);
        return;
    }
    for (W4dEntity* pPiece : fadingPieces(entity))
        pPiece->meshInstanceAlpha(1.0f);
}

// Picks the actor to send to this corpse, or null. Candidates must be idle, able to eat, of the
// right diet and, in a network session, of a race run on this computer. The most damaged wins:
// among damages of 30, 50 and 50, the choice lies between the two with 50, and the shorter travel
// time decides, then the lower world id.
VLLogActor* VLLogCorpse::chooseEater() const
{
    if (!looksForEaters_)
        return nullptr;
    const VLPhysObjectData* pDead = classData();
    const AICharacteristic diet = pDead && pDead->undead() == UNDEAD ? UNDEAD_EATER : CARRION_EATER;
    const bool networked = NetNetwork::instance().isSessionOpen();
    // The mobile actors of every race but 0 within reach, live and active. The choice below is
    // the one best by damage, travel time and world id, whatever the order they come in.
    ctl_pvector<VLLogActor> near =
        VLLogAIHelper::actorsNearInAnyOrder(MexPoint3d(eaterCentre_.x(), eaterCentre_.y(), 0.0f), EATER_RADIUS,
                                            NavRaceMask(1u), 0, VLLogAIHelper::EXCLUDE_IMMOBILE);
    near.erase(std::remove_if(near.begin(), near.end(),
                              [](const VLLogActor* pActor) { return pActor->isDead() || !pActor->isActive(); }),
               near.end());
    // The races of which one of those near already has orders that end here: one actor of a race
    // at a time goes to eat. Worked out for the first actor that would go.
    bool approachKnown = false;
    std::vector<std::int32_t> approaching;
    const auto isApproachedByRace = [&](std::int32_t race)
    {
        if (!approachKnown)
        {
            // Looks at all the actors near, not just the eaters, so any one of them heading here
            // holds back its whole race.
            for (const VLLogActor* pActor : near)
                if (pActor->strategyQueue().isDestinationQueued(eaterCentre_))
                    approaching.push_back(static_cast<std::int32_t>(pActor->race()));
            approachKnown = true;
        }
        return std::find(approaching.begin(), approaching.end(), race) != approaching.end();
    };
    VLLogMobileActor* pChosen = nullptr;
    std::int32_t mostDamage = 0;
    std::optional<VLLogActorDistance> chosenRecord;
    for (VLLogActor* pActor : near)
    {
        // The class's diet first: it rules out most actors at the cost of two reads.
        const VLPhysObjectData& data = pActor->physicalData();
        if (!data.isMobile() || !static_cast<const VLPhysMobileObjectData&>(data).canEat() ||
            !data.hasAiCharacteristic(diet))
            continue;
        auto* pMobile = dynamic_cast<VLLogMobileActor*>(pActor);
        if (!pMobile)
            continue;
        VLLogMobileActor& actor = *pMobile;
        if (networked && !VLLogNetwork::instance().isLocalRace(static_cast<int>(actor.race())))
            continue;
        // The qualified call uses VLLogActor's own test, whatever a derived class overrides.
        if (!actor.VLLogActor::isIdle() || !actor.canEatCorpse())
            continue;
        if (isApproachedByRace(static_cast<std::int32_t>(actor.race())))
            continue;
        MexPoint3d position;
        pActor->position(&position);
        const float dx = position.x() - eaterCentre_.x();
        const float dy = position.y() - eaterCentre_.y();
        // Ordered by travel time, equals by world id.
        const VLLogActorDistance record(&actor, dx * dx + dy * dy, 1);
        const std::int32_t damage = actor.damageTaken();
        // Two records that are neither less than the other are equal in travel time, and only then
        // does the world id count.
        const bool sooner = chosenRecord && (record < *chosenRecord ||
                                             (!(*chosenRecord < record) && record.worldId() < chosenRecord->worldId()));
        if (!pChosen || damage > mostDamage || (damage == mostDamage && sooner))
        {
            pChosen = &actor;
            mostDamage = damage;
            chosenRecord = record;
        }
    }
    return pChosen;
}

void VLLogCorpse::lookForEater()
{
    // The cast holds because chooseEater returns only actors it has found to be VLLogMobileActor.
    auto* pEater = static_cast<VLLogMobileActor*>(chooseEater());
    if (!pEater)
        return;
    // Read before the order is issued, so the order itself cannot affect the answer.
    const bool wasIdle = pEater->VLLogActor::isIdle();
    if (VLLogIOperationsMinister::tryIssue(pEater, new VLLogEatCorpseOperation(pEater, this), 2) && wasIdle)
        pEater->queueStandStill();
}

// Starts the raise; update finishes it once the animation is over. The raiser must not be null. It
// is observed from here on, so that its deletion during the animation is noticed.
void VLLogCorpse::raise(VLLogActor* pRaiser)
{
    restoreFade();
    if (pRaiser_)
        pRaiser_->detach(this);
    pRaiser_ = pRaiser;
    pRaiser_->attach(this);
    pPhysicalActor_->setRace(pRaiser->race());
    W4dEntity& entity = *pEntity();
    W4dEntityAnimation* pStandUp = nullptr;
    // Without a "StandUp" animation the duration is 0, and the raise completes at the first update
    // with a later time.
    const double u = findEntityPlan(entity, "StandUp", &pStandUp) ? pStandUp->play(&entity, worldTimeNow(), 1, 0) : 0.0;
    state_ = RISING;
    riseEnd_ = worldTimeNow() + u;
}

// Relies on update having checked that the raiser is still there.
void VLLogCorpse::completeRaise()
{
    static const RaiseHealth health = raiseHealth();
    VLPhysActor* pPhysical = pPhysicalActor_;
    const std::uint32_t worldId = clientData();
    // An immobile physical actor raises nothing and goes with the corpse.
    if (pPhysical->isMobile())
    {
        VLLogProcess* pProcess = &VLLogScenario::instance().raceProcess(pRaiser_->race());
        // The creature takes the physical actor over, with its entity.
        clearEntity();
        // Set together with clearing the entity and before the creature is made, so the destructor
        // leaves the physical actor alone.
        state_ = RAISED;
        if (VLLogMobileActor* pCreature =
                VLLogActorMaker::createRaisedCreature(pProcess, pPhysical, actorType_, health.span * body_ + health.low))
            pCreature->clearBodyType();
    }
    isDead(true);
    // The other computers' copies of the corpse end too: the raise completes only here.
    if (VLLogMessageBroker* pBroker = VLLogNetwork::instance().sessionBroker())
        pBroker->sendCorpseGone(static_cast<std::uint16_t>(worldId));
}

// Ends the corpse but keeps its world id and its place in the store until it is destroyed, unlike
// giveUpWorldId.
void VLLogCorpse::stopUpdates()
{
    isDead(true);
}

void VLLogCorpse::giveUpWorldId()
{
    if (!inWorld_)
        return;
    // Leaves the world at once instead of waiting for the destructor, so the id is free as soon as
    // this returns.
    leaveWorld();
    isDead(true);
}

bool VLLogCorpse::beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t)
{
    // Only the deletion of the current raiser matters. The pointer is cleared without a detach,
    // and an update in RISING then finds no raiser.
    if (event == 0 && pSubject == pRaiser_)
    {
        pRaiser_ = nullptr;
        return false;
    }
    return true;
}

std::ostream& operator<<(std::ostream& out, const VLLogCorpse& corpse)
{
    const void* pAddress = &corpse;
    return out << "VLLogCorpse " << pAddress << " start\n"
               << "VLLogCorpse " << pAddress << " end\n";
}
