/*
 * Builds the leader and the party members as walking figures on the map, and steers them. Each
 * figure is an entity with its physical actor, made by makeFigure, and makeBody then puts a
 * navigation body and a stand animation player on top of it. A move sends the leader to the point
 * and has the members follow the leader's body. The layers point down at one another, so they are
 * built from the entity upwards and torn down in the opposite order. Figure numbers come from one
 * counter shared by all parties of the run.
 */
#include "game/screens/campaign/realmmapparty.hpp"

#include "game/screens/campaign/realmmapnavworld.hpp"
#include "game/screens/campaign/standanimationplayer.hpp"

#include "game/logic/scenario/cast.hpp"
#include "game/logic/scenario/characterdata.hpp"

#include "game/data/classdata.hpp"
#include "game/data/dataparser.hpp"
#include "game/data/entityidregistry.hpp"
#include "game/data/mobileactor.hpp"

#include "maths/eulerangles.hpp"
#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "navigation/explicitdestination.hpp"
#include "navigation/followactor.hpp"
#include "navigation/freepositionfinder.hpp"
#include "navigation/manager.hpp"
#include "navigation/mobileactor.hpp"
#include "navigation/racerelations.hpp"
#include "navigation/walkinganimator.hpp"
#include "render/boundingvolume.hpp"
#include "terrain/levelingame.hpp"
#include "utility/pooledstring.hpp"
#include "world/domain.hpp"
#include "world/entity.hpp"
#include "world/entityrepository.hpp"

#include <cmath>

namespace
{
// Serves both as the race given to each body and as a bit number in the present mask, where 1u <<
// 1 sets the value 2.
constexpr std::int32_t FIGURE_RACE = 1;

// The figure numbers of the run: 1, 2, ... and past 65,535 from 1 again.
std::uint32_t& figureCounter()
{
    static std::uint32_t counter = 0;
    return counter;
}

std::uint32_t takeFigureNumber()
{
    std::uint32_t& counter = figureCounter();
    // After 65,534 comes 65,535 and then 1, so 0 is never handed out and each number fits the 16
    // bits that mobileActorById searches by.
    counter = counter >= 0xFFFFu ? 1u : counter + 1u;
    return counter;
}
} // namespace

struct VLGuiRealmMapParty::Figure
{
    ~Figure()
    {
        // The actor was made on the entity, so it goes first, while the entity still exists.
        pActor.reset();
        delete pEntity;
    }
    W4dEntity* pEntity = nullptr;
    std::unique_ptr<VLPhysMobileActor> pActor;
};

// Tells which number the next figure will get without taking it, so its wrap rule must stay the
// same as that of takeFigureNumber.
std::uint32_t VLGuiRealmMapParty::nextFigureNumber()
{
    const std::uint32_t counter = figureCounter();
    return counter >= 0xFFFFu ? 1u : counter + 1u;
}

VLGuiRealmMapParty::VLGuiRealmMapParty(VLGuiRealmMapNavWorld& world, NavManager& space, LevelInGame& level,
                                       const VLLogCastOfCharacters& cast, const VLLogScoreSheet* pSheet,
                                       const MexPoint2d& start)
    : world_(world), space_(space), level_(level)
{
    world_.attach(this);
    NavRaceMask& present = space_.raceRelations().presentRaces();
    if (!present.contains(FIGURE_RACE))
    {
        present.mask |= 1u << FIGURE_RACE;
        present.recount();
    }

    const MexPoint3d at(start.x(), start.y(), level_.terrainHeight(start.x(), start.y()));
    pLeader_ = makeFigure(cast.pcCharacter().label().className, at, 1);
    pLeaderBody_ = makeBody(*pLeader_);

    // Without a score sheet the party is the leader alone, and the member lists stay empty.
    if (!pSheet)
        return;
    const ctl_pvector<VLLogCharacterData> party = cast.partyMembers(*pSheet);
    for (std::size_t i = 0; i < party.size(); ++i)
    {
        members_.push_back(makeFigure(party[i]->label().className, leaderPosition(), int(2 + i)));
        memberBodies_.push_back(makeBody(*members_.back()));
        NavMobileActor& body = *memberBodies_.back();

        // The wished place lies on the leader's own negative x axis, at the sum of both
        // interaction clearances: 0.5 and 0.75 give x = -1.25. The leader's transform then turns
        // it into a world position.
        MexPoint3d spot(-body.interactionClearance() - pLeaderBody_->interactionClearance(), 0.0f, 0.0f);
        const MexTransform3d& leaderTransform = pLeader_->pEntity->globalTransform();
        leaderTransform.transform(spot);
        MexPoint2d free(spot.x(), spot.y());
        NavFreePositionFinder finder(space_);
        // When no free place is found, the member stands on the wished spot itself, whatever the
        // search left in the result.
        if (!finder.findFor(MexPoint2d(spot.x(), spot.y()), body, NavFreePositionFinder::ALL_ACTORS,
                            NavFreePositionFinder::OWN_ATTRIBUTES, free))
            free = MexPoint2d(spot.x(), spot.y());
        body.stop();
        MexTransform3d placed = leaderTransform;
        placed.setPosition(MexPoint3d(free.x(), free.y(), level_.terrainHeight(free.x(), free.y())));
        members_.back()->pActor->setTransform(placed);
        body.synchroniseWithEntity();
    }
}

VLGuiRealmMapParty::~VLGuiRealmMapParty()
{
    // The stand players were built on the bodies and the bodies on the figures' entities, so they
    // go in that order. Members go before the leader because their follow destinations point at
    // the leader's body.
    standPlayers_.clear();
    for (std::size_t i = 0; i < memberBodies_.size(); ++i)
    {
        memberBodies_[i].reset();
        members_[i].reset();
    }
    pLeaderBody_.reset();
    pLeader_.reset();
    world_.attach(nullptr);
}

std::unique_ptr<VLGuiRealmMapParty::Figure> VLGuiRealmMapParty::makeFigure(const string& className,
                                                                           const MexPoint3d& at, int value)
{
    auto pFigure = std::make_unique<Figure>();
    W4dDomain* pDomain = world_.domainAt(at);
    W4dEntityRepository& repository = W4dEntityRepository::instance();
    repository.ensureLoaded(className);
    CtlCountedPtr<W4dEntity> prototype;
    repository.prototypeEntity(&prototype, className);
    // A class without a prototype still gets a bare entity, so the figure has a number, an actor
    // and a place like the others.
    pFigure->pEntity = prototype.isSet() ? new W4dEntity(*prototype, pDomain, MexTransform3d())
                                         : new W4dEntity(pDomain, MexTransform3d());
    // makeBody looks up the movement data by this name, so it must be set before the body is made.
    pFigure->pEntity->name(className.view());
    const double quarterTurn = 3.141592653589793 / 2.0;
    pFigure->pEntity->globalTransform(
        MexTransform3d(MexEulerAngles(MexRadians(float(quarterTurn)), MexRadians(0.0f), MexRadians(0.0f)), at));
    pFigure->pEntity->clientData(takeFigureNumber());
    // The copy's volume from its meshes, for its height and its picking.
    pFigure->pEntity->updateBoundingVolume();
    pFigure->pActor = std::make_unique<VLPhysMobileActor>(pFigure->pEntity, static_cast<VLPhysRace>(value));
    VLPhysEntityIdRegistry::instance().assignActorId(*pFigure->pActor);
    return pFigure;
}

std::unique_ptr<NavMobileActor> VLGuiRealmMapParty::makeBody(const Figure& figure)
{
    auto pBody = std::make_unique<NavMobileActor>(figure.pEntity, space_, false, FIGURE_RACE);
    const VLPhysMobileObjectData* pData =
        VLPhysDataParser::instance().mobileObjectData(figure.pEntity->name().text().view());
    // A class without movement data leaves the body with its own defaults and no walking animator.
    if (pData)
    {
        if (pData->locomotion() == BIPED || pData->locomotion() == FLIER)
        {
            auto* pWalker = new NavWalkingAnimator(figure.pEntity, pData->forwardsDistance());
            pWalker->setTurnThreshold(pData->turnThreshold().asScalar());
            pBody->setGroundMover(pWalker);
        }
        pBody->setSpeed(pData->speed());
        pBody->setTurnRate(pData->turnRate());
        pBody->setInteractionClearance(pData->interactionClearance());
        pBody->setClearance(pData->clearance());
        pBody->setAttributes(pData->attributes());
        pBody->setSightRadius(pData->sightRadius());
    }
    standPlayers_.push_back(std::make_unique<VLGuiStandAnimationPlayer>(*pBody));
    return pBody;
}

void VLGuiRealmMapParty::moveTo(const MexPoint3d& point)
{
    pLeaderBody_->setDestination(
        NavMobileActor::Destination(new NavExplicitDestination(pLeaderBody_.get(), point, 1)));
    for (const std::unique_ptr<NavMobileActor>& pMember : memberBodies_)
    {
        // The following distance is the sum of the interaction clearances less both clearances:
        // 1.0 + 0.75 - 0.25 - 0.5 gives 1.0.
        const float distance = (pLeaderBody_->interactionClearance() + pMember->interactionClearance()) -
                               pMember->clearance() - pLeaderBody_->clearance();
        pMember->setDestination(
            NavMobileActor::Destination(new NavFollowActor(pMember.get(), pLeaderBody_.get(), 0.0f, distance)));
    }
}

void VLGuiRealmMapParty::stop()
{
    // Acts on the leader's body alone; the members keep the follow destinations that moveTo gave
    // them.
    pLeaderBody_->stopAndClear();
}

void VLGuiRealmMapParty::update()
{
    for (const std::unique_ptr<VLGuiStandAnimationPlayer>& pPlayer : standPlayers_)
        pPlayer->update();
}

MexPoint3d VLGuiRealmMapParty::leaderPosition() const
{
    return pLeader_->pEntity->globalTransform().position();
}

float VLGuiRealmMapParty::leaderHeight() const
{
    // Height is the box's extent along z, so corners at -0.25 and 1.5 give 1.75, wherever the
    // figure's origin lies.
    const RenBoundingVolume& volume = pLeader_->pEntity->boundingVolume();
    return volume.box().maxCorner().z() - volume.box().minCorner().z();
}

std::uint32_t VLGuiRealmMapParty::leaderIdentity() const
{
    return pLeader_->pEntity->clientData();
}

NavMobileActor* VLGuiRealmMapParty::bodyOfIdentity(std::uint32_t identity) const
{
    if (pLeader_->pEntity->clientData() == identity)
        return pLeaderBody_.get();
    // The constructor fills members_ and memberBodies_ in pairs, so the index of a matching figure
    // is also that of its body. An unknown number ends in null.
    for (std::size_t i = 0; i < members_.size(); ++i)
        if (members_[i]->pEntity->clientData() == identity)
            return memberBodies_[i].get();
    return nullptr;
}
