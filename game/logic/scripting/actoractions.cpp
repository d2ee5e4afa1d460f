/*
 * Reads, performs and saves two kinds of scenario script action: one makes actors for a race, the
 * other sends an existing actor somewhere. For each, parse walks the block of the script line by
 * line and returns an action whose actors and portal are already looked up, and perform uses them
 * when the action is carried out. Held actors are tracked through beNotified, so perform tests the
 * held pointers again before it uses them. The perWrite and perRead pairs must keep the same field
 * order, and reading also registers the observer links of the actors held.
 */
#include "game/logic/scripting/actoractions.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/actormaker.hpp"
#include "game/logic/actors/immobileactor.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/orders/followoperation.hpp"
#include "game/logic/scenario/entryexitportal.hpp"
#include "game/logic/orders/ioperationsminister.hpp"
#include "game/logic/orders/movetooperation.hpp"
#include "game/logic/scenario/helpers.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scripting/scriptwarning.hpp"
#include "game/logic/services/persistence.hpp"
#include "game/logic/spells/teleport.hpp"

#include "game/data/dataparser.hpp"
#include "game/data/objectdata.hpp"
#include "maths/transform3d.hpp"
#include "persistence/persistence.hpp"
#include "persistence/string.hpp"
#include "persistence/vector.hpp"
#include "utility/linetokeniser.hpp"
#include "utility/textutilities.hpp"
#include "utility/tokeniserparser.hpp"

#include <ostream>
#include <sstream>

namespace
{
VLLogScenarioImpl& scenario()
{
    return VLLogScenarioImpl::instance();
}

MexPoint3d positionOf(const VLLogActor& actor)
{
    MexPoint3d point;
    actor.position(&point);
    return point;
}

// A reference block read for its class and race only; whether it held both lines.
struct NamedReference
{
    // True when the reader accepts the block, and also when it does not but still left a class
    // name. The move action counts it as a destination given, whether or not such an actor exists.
    bool named = false;
    string className;
    std::int32_t race = 9;

    void readFrom(UtlLineTokeniser& tokeniser)
    {
        string readClass;
        std::int32_t readRace = 9;
        named = readActorReference(readClass, readRace, tokeniser) || !readClass.empty();
        className = readClass;
        race = readRace;
    }
    // Looks the actor up anew at each call and may give null, so callers test the result or leave
    // the test to perform.
    VLLogActor* actor() const { return vlscript::firstActorOfClass(className, race); }
};
} // namespace

void perWrite(PerOstream& out, const VLLogActionCreateActorTypeInformation& type)
{
    out << type.className_ << type.count_;
}

// Reads the class name, then the count, in the order perWrite puts them out; the two must change
// together.
void perRead(PerIstream& in, VLLogActionCreateActorTypeInformation& type)
{
    in >> type.className_ >> type.count_;
}

// The list of types is allocated here and owned by the action, whose destructor deletes it.
VLLogActionCreateActor::VLLogActionCreateActor(SimCondition* pCondition, bool enabled)
    : SimAction(pCondition, enabled), pTypes_(new Types)
{
    pTypes_->setPendingReserve(10);
}

// Makes no list of types: perRead supplies it, and puts in an empty one when the stream held none.
VLLogActionCreateActor::VLLogActionCreateActor(PerConstructor) : SimAction(PerConstructor{}) {}

VLLogActionCreateActor::~VLLogActionCreateActor()
{
    delete pTypes_;
}

// Builds the action first and lets each line of the block fill one part of it, so it returns an
// action even for an empty block. Both position and near set the placement mode, so the later of
// the two lines decides where the actors go.
SimAction* VLLogActionCreateActor::parse(SimCondition* pCondition, bool enabled, UtlLineTokeniser& tokeniser)
{
    auto* pAction = new VLLogActionCreateActor(pCondition, enabled);
    vlscript::readBlock(tokeniser, "create_actor", [&](const vlscript::Tokens& tokens) {
        const string& word = tokens[0];
        if (word == "actor_type")
        {
            // A line of one word names no class; words past the count are not read.
            if (tokens.size() < 2)
                return;
            // One actor is made when the count is missing or does not convert: with a class and
            // "3" the entry holds 3, with the class alone it holds 1. A count of 0 is kept, and
            // perform then makes none of that type.
            std::uint32_t count = 1;
            if (tokens.size() >= 3 && !utlStringToUnsigned(tokens[2].view(), &count, 0))
                count = 1;
            pAction->pTypes_->push_back(VLLogActionCreateActorTypeInformation(tokens[1], count));
        }
        else if (word == "race")
            pAction->race_ = scenario().raceByName(vlscript::wordAt(tokens, 1).view());
        else if (word == "position")
        {
            // A short line keeps the coordinate it does not give.
            if (tokens.size() > 1)
                pAction->position_.setX(static_cast<float>(vlscript::realAt(tokens, 1)));
            if (tokens.size() > 2)
                pAction->position_.setY(static_cast<float>(vlscript::realAt(tokens, 2)));
            pAction->placementMode_ = AT_LOCATION;
        }
        else if (word == "near_to" || word == "near")
        {
            // The mode changes even when no actor is found for the reference; perform then warns
            // and falls back on the stored position.
            if (VLLogActor* pActor = vlscript::readReferencedActor(tokeniser))
                pAction->near_.hold(pActor);
            pAction->placementMode_ = NEAR_ACTOR;
        }
    });
    std::ostringstream text;
    pAction->print(text);
    vlscript::reportAction(text.str());
    return pAction;
}

// Works through the types in script order and makes each one count times for the race. The race is
// checked before it is used to fetch the race's process. In near mode the actor's present position
// is written into position_, so it stays there as the fallback for a later performance.
void VLLogActionCreateActor::perform()
{
    // Actors stand on a level: a world without one makes none.
    if (!vlscript::ownsWorld() || !vlscript::isRaceSlot(race_) || !scenario().hasLevel())
        return;
    if (placementMode_ == NEAR_ACTOR)
    {
        // Without a near actor the actors are made at the stored position.
        if (const VLLogActor* pNear = near_.get())
            position_ = positionOf(*pNear);
        else
            vlLogScriptWarning("create_actor: the actor to make the actors near is not found; they are made at the "
                               "stored position");
    }
    VLLogProcess* pProcess = &scenario().raceProcess(race_);
    const VLPhysDataParser& data = VLPhysDataParser::instance();
    for (const VLLogActionCreateActorTypeInformation& type : *pTypes_)
    {
        // The data's lists of mobile and immobile classes tell the kind apart: an immobile class
        // need not say ARTIFACT.
        const VLPhysObjectData* pData = data.objectData(type.className().view());
        const bool immobile = data.hasImmobileClass(type.className().view());
        // Skips a type without object data, a wizard under either test, and a class that is in
        // neither the mobile nor the immobile list. Only the one type is passed over; the loop
        // goes on with the next.
        if (!pData || data.wizardObjectData(type.className().view()) || pData->actorType() == WIZARD ||
            (!immobile && !data.hasMobileClass(type.className().view())))
            continue;
        const VLPhysStatisticsSource* pStatistics = scenario().statisticsSource(race_, type.className());
        // A class without statistics for this race still gets made, with 1 hit point.
        const std::int32_t hitPoints = pStatistics ? pStatistics->hitPoints() : 1;
        const VLLogActor::ActorType actorType = immobile ? VLLogActor::ARTIFACT : VLLogActor::CREATURE;
        for (std::uint32_t i = 0; i < type.count(); ++i)
        {
            // A fresh copy for each actor, because the search writes its result into it: every
            // search starts from position_, not from the place found for the actor before.
            MexPoint3d at = position_;
            VLLogActorMaker::findFreePosition(type.className().view(), MexPoint2d(at.x(), at.y()), &at);
            const MexTransform3d transform(at);
            VLLogActor* pMade = nullptr;
            bool made = false;
            if (immobile)
            {
                VLLogImmobileActor* pImmobile = nullptr;
                made = VLLogActorMaker::createImmobileActor(pProcess, type.className().view(), transform, hitPoints,
                                                            actorType, &pImmobile);
                pMade = pImmobile;
            }
            else
            {
                VLLogMobileActor* pMobile = nullptr;
                made = VLLogActorMaker::createMobileActor(pProcess, type.className().view(), transform, hitPoints,
                                                          actorType, &pMobile);
                pMade = pMobile;
            }
            // The maker refuses once the world ids run out: the rest of this type is not tried.
            if (!made || !pMade)
                break;
            pMade->playStandAnimation();
        }
    }
}

// On event 0 from the near actor, its last position is stored and the mode becomes AT_LOCATION, so
// a later perform makes the actors there without a warning. This has to come before
// near_.notified, which handles the same event and may let go of the actor.
bool VLLogActionCreateActor::beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t)
{
    const VLLogActor* pNear = near_.get();
    if (event == 0 && pNear && pSubject == static_cast<const W4dSubject*>(pNear))
    {
        placementMode_ = AT_LOCATION;
        position_ = positionOf(*pNear);
    }
    return near_.notified(pSubject, event);
}

void VLLogActionCreateActor::print(std::ostream& out) const
{
    out << "VLLogActionCreateActor " << (placementMode_ == NEAR_ACTOR ? "NEAR_ACTOR" : "AT_LOCATION");
    if (const VLLogActor* pNear = near_.get())
        out << " near actor " << pNear->physicalData().name();
    out << " position " << position_ << ' ';
    vlscript::printRace(out, race_);
    for (const VLLogActionCreateActorTypeInformation& type : *pTypes_)
        out << type.className() << ' ' << type.count() << '\n';
    SimAction::print(out);
}

// The mode is written as a 32-bit integer and the near actor as a pointer. perRead takes the parts
// in this same order: base, mode, position, near actor, types, race.
void perWrite(PerOstream& out, const VLLogActionCreateActor& action)
{
    out << static_cast<const SimAction&>(action);
    perWriteRaw(out, static_cast<std::int32_t>(action.placementMode_));
    out << action.position_ << action.near_.get() << action.pTypes_;
    perWriteRaw(out, action.race_);
}

void perRead(PerIstream& in, VLLogActionCreateActor& action)
{
    in >> static_cast<SimAction&>(action);
    std::int32_t mode = 0;
    perReadRaw(in, mode);
    // The number is checked before it is cast to the enumeration. A stream that has already failed
    // is left alone, so its first error is the one kept.
    if (!in.failed() && mode != VLLogActionCreateActor::AT_LOCATION && mode != VLLogActionCreateActor::NEAR_ACTOR)
        in.fail("VLLogActionCreateActor: placement mode out of range");
    action.placementMode_ = static_cast<VLLogActionCreateActor::PlacementMode>(mode);
    in >> action.position_ >> action.near_.pointer();
    // The pointer was read straight into near_ without going through hold, so the link between the
    // actor and this action is registered separately.
    VLLogPersistence::instance().registerObserverLink(&action, action.near_.location());
    perReadOwnedPointer(in, action.pTypes_);
    // perform and print dereference the list without a test, so it must not stay null after
    // reading.
    if (!action.pTypes_)
        action.pTypes_ = new VLLogActionCreateActor::Types;
    perReadRaw(in, action.race_);
    if (!in.failed() && !vlscript::isRaceSlot(action.race_))
        in.fail("VLLogActionCreateActor: race out of range");
}

VLLogMoveActorAction::VLLogMoveActorAction(SimCondition* pCondition, bool enabled) : SimAction(pCondition, enabled) {}

VLLogMoveActorAction::VLLogMoveActorAction(PerConstructor) : SimAction(PerConstructor{}) {}

VLLogMoveActorAction::~VLLogMoveActorAction() = default;

// Collects the whole block in local variables and makes the action only once the destination is
// known to be acceptable, so the early return has nothing to free. The order of the lines in the
// block does not matter, except that a repeated word overrides the earlier one.
SimAction* VLLogMoveActorAction::parse(SimCondition* pCondition, bool enabled, UtlLineTokeniser& tokeniser)
{
    NamedReference actor;
    NamedReference target;
    MexPoint2d point;
    bool pointGiven = false;
    string portalName;
    bool portalGiven = false;
    // Ending the follow is the default; the word follow_target turns it off, and perform hands the
    // value to the follow operation.
    bool terminateFollow = true;
    bool teleport = false;
    UtlTokeniserParser messages;
    vlscript::readBlock(tokeniser, "move_actor", [&](const vlscript::Tokens& tokens) {
        const string& word = tokens[0];
        if (word == "actor")
            actor.readFrom(tokeniser);
        else if (word == "target")
            target.readFrom(tokeniser);
        else if (word == "follow_target")
            terminateFollow = false;
        else if (word == "target_portal")
        {
            // Only a line that passes the item count, the keyword and one name, counts as giving a
            // portal.
            if (messages.checkItemCount(tokeniser, 2, 2))
            {
                portalName = tokens[1];
                portalGiven = true;
            }
        }
        else if (word == "teleport")
            teleport = true;
        else if (word == "point")
        {
            if (tokens.size() > 1)
                point.setX(static_cast<float>(vlscript::realAt(tokens, 1)));
            if (tokens.size() > 2)
                point.setY(static_cast<float>(vlscript::realAt(tokens, 2)));
            pointGiven = true;
        }
    });
    // Point, portal and target exclude one another: a block with both a point and a portal adds up
    // to 1 + 1 + 0 = 2 and gives no action.
    if (int(pointGiven) + int(portalGiven) + int(target.named) > 1)
        return nullptr;
    auto* pAction = new VLLogMoveActorAction(pCondition, enabled);
    pAction->terminateFollow_ = terminateFollow;
    pAction->teleport_ = teleport;
    // The lookup happens once, while the script is read; perform works with the actor held here
    // and does not search again.
    pAction->actor_.hold(actor.actor());
    if (pointGiven)
        pAction->point_ = point;
    else if (portalGiven)
    {
        // Existence is asked first, and the portal pointer and its flag are set together. An
        // unknown name is reported as a parse error, but the action is still returned.
        if (scenario().hasEntryExitPortal(portalName.view()))
        {
            pAction->pPortal_ = &scenario().entryExitPortal(portalName.view());
            pAction->goToPortal_ = true;
        }
        else
        {
            std::ostringstream text;
            text << "Entry/exit portal '" << portalName << "' does not exist";
            messages.parseError(text.str(), tokeniser);
        }
    }
    else if (VLLogActor* pTarget = target.actor())
    {
        pAction->target_.hold(pTarget);
        pAction->followTarget_ = true;
    }
    std::ostringstream text;
    pAction->reportText(text);
    vlscript::reportAction(text.str());
    return pAction;
}

// Picks the destination in the order target, portal, point. With teleport set the actor is moved
// at once and the method returns; otherwise each branch builds one operation and the minister
// issues it at the end. Nothing happens when the actor is gone or is not mobile.
void VLLogMoveActorAction::perform()
{
    VLLogActor* pActor = actor_.get();
    if (!pActor || !pActor->isMobile())
        return;
    auto* pMobile = dynamic_cast<VLLogMobileActor*>(pActor);
    if (!pMobile)
        return;
    // Every branch either returns or assigns an operation, so the call at the end is not reached
    // with null. A new branch must keep to this.
    VLLogOperation* pOrder = nullptr;
    if (followTarget_)
    {
        VLLogActor* pTarget = target_.get();
        if (!pTarget)
            return;
        if (teleport_)
        {
            MexPoint3d at;
            pTarget->position(&at);
            teleportActor(*pMobile, at, false);
            return;
        }
        auto* pFollow = new VLLogFollowOperation(pMobile, pTarget, true);
        pFollow->setFlag(terminateFollow_);
        pFollow->setFollowUntilDeathOrTermination(true);
        pOrder = pFollow;
    }
    else if (goToPortal_)
    {
        // The flag and the pointer are saved as separate fields, so the pointer is tested here and
        // not taken from the flag.
        if (!pPortal_)
            return;
        if (teleport_)
        {
            teleportActor(*pMobile, pPortal_->transform().position(), false);
            return;
        }
        auto* pMove = new VLLogMoveToOperation(pMobile, pPortal_->transform().position(), false, -1.0f);
        // Only the move to a portal is marked as a user order; the move to a point below sets the
        // follow-until-death-or-termination option instead.
        pMove->markAsUserOrder();
        pOrder = pMove;
    }
    else
    {
        // The script gives a point in two coordinates, so the height passed on is 0.
        const MexPoint3d at(point_.x(), point_.y(), 0.0f);
        if (teleport_)
        {
            teleportActor(*pMobile, at, false);
            return;
        }
        auto* pMove = new VLLogMoveToOperation(pMobile, at, false, -1.0f);
        pMove->setFollowUntilDeathOrTermination(true);
        pOrder = pMove;
    }
    VLLogIOperationsMinister::issue(pMobile, pOrder, 0);
}

bool VLLogMoveActorAction::beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t)
{
    // Both holders are told before the results are combined. Written as one && expression, a false
    // from the first would keep the event from the second, which matters when the same actor is
    // both the one moved and the target.
    const bool keepActor = actor_.notified(pSubject, event);
    const bool keepTarget = target_.notified(pSubject, event);
    return keepActor && keepTarget;
}

void VLLogMoveActorAction::reportText(std::ostream& out) const
{
    out << "VLLogMoveActorAction followActor? " << followTarget_ << " terminateFollow? " << terminateFollow_
        << " gotoPortal? " << goToPortal_ << ' ';
    // Either actor may be absent, and the line then simply leaves it out.
    for (const VLLogActor* pActor : {actor_.get(), target_.get()})
        if (pActor)
            out << pActor->clientData() << ' ' << pActor->physicalData().name() << ' ';
    if (pPortal_)
        out << pPortal_->name() << ' ';
    out << point_;
}

void perWrite(PerOstream& out, const VLLogMoveActorAction& action)
{
    out << static_cast<const SimAction&>(action) << action.actor_.get() << action.target_.get() << action.point_
        << action.followTarget_ << action.terminateFollow_ << action.goToPortal_ << action.pPortal_ << action.teleport_;
}

// Reads the fields in the order perWrite chains them. Both actor pointers are filled directly, so
// each needs its own observer link registered afterwards, or the action would not be tied to the
// actors it holds.
void perRead(PerIstream& in, VLLogMoveActorAction& action)
{
    in >> static_cast<SimAction&>(action) >> action.actor_.pointer() >> action.target_.pointer() >> action.point_ >>
        action.followTarget_ >> action.terminateFollow_ >> action.goToPortal_ >> action.pPortal_ >> action.teleport_;
    VLLogPersistence& persistence = VLLogPersistence::instance();
    persistence.registerObserverLink(&action, action.actor_.location());
    persistence.registerObserverLink(&action, action.target_.location());
}
