#include "game/logic/scenario/entryexitportal.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/actormaker.hpp"
#include "game/logic/campaign/campaignstate.hpp"
#include "game/logic/scenario/helpers.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scenarioreading.hpp"
#include "game/logic/services/persistence.hpp"

#include "base/usererror.hpp"
#include "game/data/blockparser.hpp"
#include "game/data/dataparser.hpp"
#include "maths/point2d.hpp"
#include "navigation/shapetable.hpp"
#include "navigation/sphereslice.hpp"
#include "persistence/impl/elements.hpp"
#include "persistence/string.hpp"
#include "utility/linetokeniser.hpp"
#include "utility/pooledstring.hpp"
#include "utility/tokeniserparser.hpp"
#include "world/animationtable.hpp"
#include "world/entity.hpp"
#include "world/entityrepository.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <ostream>

namespace
{
constexpr const char* stateNames[] = {"active", "inactive", "invisible"};
constexpr const char* transitionNames[] = {"activate", "deactivate", "appear", "disappear", "being_used"};
constexpr std::uint32_t looped = std::numeric_limits<std::uint32_t>::max();
constexpr std::uint32_t maxCount = 0x4000000;

using Transitions = std::vector<VLLogEntryExitPortalImpl::Transition>;

Transitions transitionsBetween(VLLogEntryExitPortalImpl::DisplayState from,
                               VLLogEntryExitPortalImpl::DisplayState to)
{
    using Impl = VLLogEntryExitPortalImpl;
    switch (from)
    {
    case Impl::ACTIVE:
        return to == Impl::INACTIVE ? Transitions{Impl::DEACTIVATE} : Transitions{Impl::DEACTIVATE, Impl::DISAPPEAR};
    case Impl::INACTIVE:
        return to == Impl::ACTIVE ? Transitions{Impl::ACTIVATE} : Transitions{Impl::DISAPPEAR};
    case Impl::INVISIBLE:
        return to == Impl::ACTIVE ? Transitions{Impl::APPEAR, Impl::ACTIVATE} : Transitions{Impl::APPEAR};
    }
    return {};
}

void report(const UtlLineTokeniser& tokeniser, const std::string& text)
{
    UtlTokeniserParser parser;
    parser.errorStream() << text;
    parser.reportError(tokeniser);
}

// The repository holds (or can load) the model.
bool repositoryHolds(const string& model)
{
    W4dEntityRepository& repository = W4dEntityRepository::instance();
    CtlCountedPtr<W4dEntity> prototype;
    repository.ensureLoaded(model);
    repository.prototypeEntity(&prototype, model);
    return prototype.isSet();
}
} // namespace

VLLogEntryExitPortalTrigger::VLLogEntryExitPortalTrigger(const MexCircle2d& circle, NavManager& space,
                                                         VLLogEntryExitPortalImpl* pPortal)
    : NavCircleRegionWatcher(circle, space), pPortal_(pPortal)
{
}

void VLLogEntryExitPortalTrigger::entered(NavLogicObject object)
{
    pPortal_->actorEntered(object);
}

VLLogEntryExitPortalImpl::VLLogEntryExitPortalImpl(VLLogEntryExitPortal* pPortal) : pPortal_(pPortal) {}

VLLogEntryExitPortalImpl::~VLLogEntryExitPortalImpl()
{
    stopObservingListed();
    trigger_.reset();
    floor_.reset();
    delete pEntity_;
}

bool VLLogEntryExitPortalImpl::read(UtlLineTokeniser& tokeniser, NavManager& navigation)
{
    UtlTokeniserParser header;
    if (!header.checkItemCount(tokeniser, 2, 2))
        return false;
    name_ = tokeniser.tokens()[1];
    string model;
    double distance = 0.0;
    MexTransform3d transform;
    bool hasFloorType = false;
    VLPhysBlockParser parser(tokeniser, false);
    parser.addRequiredString("model", &model);
    parser.addRequiredDouble("trigger_distance", &distance);
    parser.addTransform("transform", &transform, MexTransform3d());
    parser.addString("floor_type", &floorType_, &hasFloorType);
    parser.addString("destination_realm", &destinationRealm_, "");
    parser.addString("destination_realm_portal_or_region", &destinationRealmPortalOrRegion_, "");
    parser.addString("destination_region_portal", &destinationRegionPortal_, "");
    parser.addBool("visible", &visible_, true);
    parser.addCustom("sensitivity", this);
    parser.parse();
    // A distance that is no finite number would make a circle that no query can use.
    if (!parser.allRequiredFound() || !std::isfinite(static_cast<float>(distance)) ||
        !vlLogScenarioFiniteTransform(tokeniser, "the portal's transform", transform))
        return false;
    triggerDistance_ = std::fabs(static_cast<float>(distance));
    if (!repositoryHolds(model))
    {
        BaseUserError& errors = BaseUserError::instance();
        errors.setErrorType(BaseUserError::RECOVERABLE);
        errors.stream() << tokeniser.fileName() << " line " << tokeniser.lineNumber() << ": the portal \"" << name_
                        << "\" names the model \"" << model << "\", which the model repository does not hold"
                        << std::endl;
        return false;
    }
    if (!hasFloorType)
        floorType_.clear();
    build(model, transform, hasFloorType, navigation);
    return pEntity_ != nullptr;
}

bool VLLogEntryExitPortalImpl::parse(UtlLineTokeniser& tokeniser)
{
    UtlTokeniserParser parser;
    if (!parser.checkItemCount(tokeniser, 2, 2))
        return true;
    const string& word = tokeniser.tokens()[1];
    if (UtlTokeniserParser::match(word, "no_actors"))
        clearListedActors();
    else if (UtlTokeniserParser::match(word, "all_actors"))
        admitAllActors();
    else if (UtlTokeniserParser::match(word, "listed_actors"))
    {
        std::vector<VLLogActor*> actors;
        if (parseListedActors(tokeniser, actors))
        {
            clearListedActors();
            for (VLLogActor* pActor : actors)
                addListedActor(pActor);
        }
    }
    else
        report(tokeniser, "'" + std::string(word) + "' is not a valid sensitivity specifier");
    return true;
}

bool VLLogEntryExitPortalImpl::parseListedActors(UtlLineTokeniser& tokeniser, std::vector<VLLogActor*>& actors)
{
    UtlTokeniserParser parser;
    if (!parser.checkOpenBrace(tokeniser))
        return false;
    const VLLogScenario& scenario = VLLogScenario::instance();
    for (; !tokeniser.finished(); tokeniser.parseNextLine())
    {
        const UtlLineTokeniser::Tokens& tokens = tokeniser.tokens();
        if (tokens[0] == "}")
            return true;
        if (!parser.checkItemCount(tokeniser, 2, 2))
            continue;
        if (!scenario.raceIsKnown(tokens[0]))
        {
            report(tokeniser, "'" + std::string(tokens[0]) + "' is not a valid race name");
            continue;
        }
        std::uint32_t id = 0;
        if (!scenario.findActorIdByName(tokens[1], scenario.raceByName(tokens[0]), id))
        {
            report(tokeniser, "'" + std::string(tokens[1]) + "' is not a valid actor");
            continue;
        }
        actors.push_back(&scenario.actor(id));
    }
    return false;
}

void VLLogEntryExitPortalImpl::build(const string& model, const MexTransform3d& transform, bool hasFloor,
                                     NavManager& navigation)
{
    makeParts(model, transform, hasFloor, navigation);
    start();
}

void VLLogEntryExitPortalImpl::makeParts(const string& model, const MexTransform3d& transform, bool hasFloor,
                                         NavManager& navigation)
{
    pNavigation_ = &navigation;
    pEntity_ = VLLogActorMaker::makeEntityOnGround(model, transform);
    if (!pEntity_)
        return;
    if (std::string_view(pEntity_->name().text().c_str()) != std::string_view(model))
        pEntity_->name(model);
    pEntity_->meshInstanceFlag(true, 1);
    if (hasFloor)
        makeFloor();
}

void VLLogEntryExitPortalImpl::start()
{
    armTrigger();
    displayed_ = displayState();
    startStateLoop(worldTimeNow());
}

void VLLogEntryExitPortalImpl::rebuildModel(const MexTransform3d& transform)
{
    if (!pEntity_)
        return;
    const string model(pEntity_->name().text());
    delete pEntity_;
    pEntity_ = VLLogActorMaker::makeEntityOnGround(model, transform);
    if (!pEntity_)
        return;
    if (std::string_view(pEntity_->name().text().c_str()) != std::string_view(model))
        pEntity_->name(model);
    startStateLoop(worldTimeNow());
    trigger_.reset();
    if (floor_)
    {
        floor_.reset();
        makeFloor();
    }
}

void VLLogEntryExitPortalImpl::makeFloor()
{
    floor_.reset(VLPhysDataParser::instance().popShapes().make(floorType_, *pNavigation_,
                                                                 pEntity_->globalTransform().position()));
}

void VLLogEntryExitPortalImpl::clearListedActors()
{
    stopObservingListed();
    listedActors_.clear();
    allActors_ = false;
}

void VLLogEntryExitPortalImpl::stopObservingListed()
{
    for (const auto& [id, pActor] : listedActors_)
        pActor->detach(this);
}

void VLLogEntryExitPortalImpl::addListedActor(VLLogActor* pActor)
{
    if (listedActors_.try_emplace(pActor->clientData(), pActor).second)
        pActor->attach(this);
}

void VLLogEntryExitPortalImpl::armTrigger()
{
    if (!pEntity_ || !pNavigation_)
        return;
    const bool active = isActive();
    if (active && !trigger_)
    {
        const MexPoint3d& at = pEntity_->globalTransform().position();
        trigger_ = std::make_unique<VLLogEntryExitPortalTrigger>(MexCircle2d(MexPoint2d(at.x(), at.y()), triggerDistance_),
                                                                 *pNavigation_, this);
    }
    else if (!active && trigger_)
        trigger_.reset();
    if (trigger_)
        trigger_->forget();
}

void VLLogEntryExitPortalImpl::updateDisplayState()
{
    const DisplayState next = displayState();
    if (next == displayed_ || !pEntity_)
        return;
    double start = std::max(worldTimeNow(), pEntity_->endTime(animationId));
    for (const Transition transition : transitionsBetween(displayed_, next))
        start = play(transitionNames[transition], start, 1);
    displayed_ = next;
    startStateLoop(start);
}

void VLLogEntryExitPortalImpl::startStateLoop(double startTime)
{
    play(stateNames[displayed_], startTime, looped);
}

double VLLogEntryExitPortalImpl::play(std::string_view name, double startTime, std::uint32_t repetitions)
{
    if (!pEntity_ || !pEntity_->hasAnimations() || !pEntity_->animations()->isSet())
        return startTime;
    W4dEntityAnimation* pAnimation = nullptr;
    if (!(*pEntity_->animations())->animation(name, &pAnimation))
        return startTime;
    return startTime + pAnimation->play(pEntity_, startTime, repetitions, animationId);
}

bool VLLogEntryExitPortalImpl::isActive() const
{
    return visible_ && (allActors_ || !listedActors_.empty());
}

VLLogEntryExitPortalImpl::DisplayState VLLogEntryExitPortalImpl::displayState() const
{
    if (isActive())
        return ACTIVE;
    return visible_ ? INACTIVE : INVISIBLE;
}

bool VLLogEntryExitPortalImpl::admits(std::uint32_t worldId) const
{
    return allActors_ || listedActors_.count(worldId) != 0;
}

void VLLogEntryExitPortalImpl::actorEntered(std::uint32_t worldId)
{
    if (!admits(worldId))
        return;
    VLLogScenario& scenario = VLLogScenario::instance();
    if (!scenario.hasActor(worldId))
        return;
    VLLogActor& actor = scenario.actor(worldId);
    if (actor.isDead())
        return;
    const double now = worldTimeNow();
    const double used = play(transitionNames[BEING_USED], now, 1) - now;
    actor.cancelOrders();
    const double deactivation = actor.deactivateForPortal();
    scenario.notifyActorLeftViaPortal(pPortal_, &actor, std::max(used, deactivation));
}

bool VLLogEntryExitPortalImpl::beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t)
{
    if (event != 0)
        return true;
    std::erase_if(listedActors_, [pSubject](const auto& entry) {
        return static_cast<W4dSubject*>(entry.second) == pSubject;
    });
    return false;
}

void perWrite(PerOstream& out, const VLLogEntryExitPortalImpl& portal)
{
    out << portal.name_ << portal.destinationRealm_ << portal.destinationRealmPortalOrRegion_
        << portal.destinationRegionPortal_;
    out << portal.allActors_ << portal.visible_ << portal.triggerDistance_;
    perWriteCount(out, static_cast<std::uint32_t>(portal.listedActors_.size()));
    for (const auto& [id, pActor] : portal.listedActors_)
        out << static_cast<const VLLogActor*>(pActor);
    const string model = portal.pEntity_ ? string(portal.pEntity_->name().text()) : string();
    perWriteCount(out, static_cast<std::uint32_t>(model.size()));
    if (!model.empty())
        out.write(model.data(), static_cast<std::uint32_t>(model.size()));
    const MexTransform3d transform = portal.pEntity_ ? portal.pEntity_->globalTransform() : MexTransform3d();
    transform.perWriteData(out);
    perWriteRaw(out, portal.hasFloor());
    if (portal.hasFloor())
        out << portal.floorType_;
}

void perRead(PerIstream& in, VLLogEntryExitPortalImpl& portal)
{
    Persistence& persistence = Persistence::instance();
    in >> portal.name_ >> portal.destinationRealm_ >> portal.destinationRealmPortalOrRegion_ >>
        portal.destinationRegionPortal_;
    in >> portal.allActors_ >> portal.visible_ >> portal.triggerDistance_;
    if (!in.failed() && !(portal.triggerDistance_ >= 0.0f && std::isfinite(portal.triggerDistance_)))
        in.fail("a saved portal's trigger distance is negative or no number");
    const std::uint32_t count = persistence.readCount(in, perimpl::minimumElementBytes<VLLogActor*>(), maxCount, "listed actor count");
    if (in.failed())
        return;
    // Sized once: the observer links point into the vector until the load ends.
    portal.loadedActors_.assign(count, nullptr);
    VLLogPersistence& links = VLLogPersistence::instance();
    for (VLLogActor*& pActor : portal.loadedActors_)
    {
        in >> pActor;
        if (in.failed())
            return;
        links.registerObserverLink(&portal, &pActor);
    }
    const std::uint32_t length = persistence.readCount(in, 1, maxCount, "portal model name length");
    if (in.failed())
        return;
    std::string model(length, '\0');
    if (length > 0 && !in.readBytes(model.data(), length))
        return;
    MexTransform3d transform;
    transform.perReadData(in);
    bool hasFloor = false;
    perReadRaw(in, hasFloor);
    if (!in.failed() && hasFloor)
        in >> portal.floorType_;
    if (in.failed())
        return;
    if (!repositoryHolds(string(model)))
    {
        in.fail("a saved portal's model \"" + model + "\" is not in the model repository");
        return;
    }
    if (!VLLogScenario::instance().hasNavigation())
    {
        in.fail("a saved portal is read without a navigation space");
        return;
    }
    portal.makeParts(string(model), transform, hasFloor, VLLogScenario::instance().navigation());
    // Forward pointers are set when the item ends: the list is made, the trigger armed and the
    // state's loop started then.
    persistence.atItemEnd(
        in,
        [](PerIstream& read, void* pContext) {
            auto& self = *static_cast<VLLogEntryExitPortalImpl*>(pContext);
            if (!read.failed())
                for (VLLogActor* pActor : self.loadedActors_)
                    if (pActor)
                        self.listedActors_.try_emplace(pActor->clientData(), pActor);
            if (read.failed())
                self.loadedActors_.assign(self.loadedActors_.size(), nullptr);
            else
                self.start();
        },
        &portal);
}

std::ostream& operator<<(std::ostream& out, const VLLogEntryExitPortalImpl& portal)
{
    out << "VLLogEntryExitPortalImpl " << portal.name_ << " state " << portal.displayed_ << " visible "
        << portal.visible_ << " all actors " << portal.allActors_ << " listed " << portal.listedActors_.size()
        << " trigger distance " << portal.triggerDistance_ << " destination " << portal.destinationRealm_ << " / "
        << portal.destinationRealmPortalOrRegion_ << " / " << portal.destinationRegionPortal_;
    return out;
}

VLLogEntryExitPortal::VLLogEntryExitPortal() : pImpl_(new VLLogEntryExitPortalImpl(this)) {}

VLLogEntryExitPortal::VLLogEntryExitPortal(PerConstructor) : pImpl_(new VLLogEntryExitPortalImpl(this)) {}

VLLogEntryExitPortal::~VLLogEntryExitPortal()
{
    delete pImpl_;
}

bool VLLogEntryExitPortal::create(std::unique_ptr<VLLogEntryExitPortal>* pHolder, UtlLineTokeniser& tokeniser,
                                  NavManager& navigation)
{
    *pHolder = std::make_unique<VLLogEntryExitPortal>();
    if (!(*pHolder)->pImpl_->read(tokeniser, navigation))
        pHolder->reset();
    return *pHolder != nullptr;
}

const string& VLLogEntryExitPortal::name() const
{
    return pImpl_->name();
}

const MexTransform3d& VLLogEntryExitPortal::transform() const
{
    static const MexTransform3d identity;
    return pImpl_->pEntity() ? pImpl_->pEntity()->globalTransform() : identity;
}

bool VLLogEntryExitPortal::isActive() const
{
    return pImpl_->isActive();
}

void VLLogEntryExitPortal::applyDestinationTo(VLLogCampaignState& state) const
{
    const VLLogEntryExitPortalImpl& impl = *pImpl_;
    if (!impl.destinationRealm().empty())
        state.currentRealm(impl.destinationRealm());
    if (!impl.destinationRealmPortalOrRegion().empty())
        state.currentRealmPortalOrRegion(impl.destinationRealmPortalOrRegion());
    if (!impl.destinationRegionPortal().empty())
        state.currentRegionPortal(impl.destinationRegionPortal());
}

void perWrite(PerOstream& out, const VLLogEntryExitPortal& portal)
{
    out << *portal.pImpl_;
}

void perRead(PerIstream& in, VLLogEntryExitPortal& portal)
{
    in >> *portal.pImpl_;
}

std::ostream& operator<<(std::ostream& out, const VLLogEntryExitPortal& portal)
{
    return out << "VLLogEntryExitPortal " << *portal.pImpl_;
}
