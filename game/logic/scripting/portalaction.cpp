/*
 * Changes an entry/exit portal from a script: whether it shows, which actors it admits and where
 * it stands. Parsing fills the action through block parser callbacks and sets a change flag for
 * each part the script mentions; perform applies just the flagged parts and then refreshes the
 * portal. The action holds raw pointers to a near actor and to listed actors, and observes them so
 * that beNotified can drop a pointer before it goes stale. Loading has to restore both the
 * pointers and the observer links, and fills listed_ in a last step at the end of the item.
 */
#include "game/logic/scripting/portalaction.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/scenario/entryexitportal.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scripting/actionframe.hpp"
#include "game/logic/services/persistence.hpp"

#include "game/data/blockparser.hpp"
#include "game/data/objectdata.hpp"
#include "maths/eulerangles.hpp"
#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "maths/vec3.hpp"
#include "navigation/freepositionfinder.hpp"
#include "persistence/impl/elements.hpp"
#include "persistence/persistence.hpp"
#include "utility/linetokeniser.hpp"
#include "utility/tokeniserparser.hpp"

#include <algorithm>
#include <cmath>
#include <ostream>

namespace
{
// Upper limit handed to readCount, so that a damaged count is caught before the vector is sized
// from it.
constexpr std::uint32_t maxListed = 0x4000000;

VLLogScenarioImpl& scenario()
{
    return VLLogScenarioImpl::instance();
}

bool isActorMode(std::int32_t mode)
{
    // Holds as long as ALL_ACTORS is the lowest actor mode and ADD_ACTORS the highest; a new mode
    // must lie between them or this test must change.
    return mode >= VLLogModifyEntryExitPortalAction::ALL_ACTORS && mode <= VLLogModifyEntryExitPortalAction::ADD_ACTORS;
}
} // namespace

VLLogModifyEntryExitPortalAction::VLLogModifyEntryExitPortalAction(SimCondition* pCondition, bool enabled)
    : SimAction(pCondition, enabled)
{
}

VLLogModifyEntryExitPortalAction::~VLLogModifyEntryExitPortalAction()
{
    // Actors can outlive the action, so each one still held is told to forget this observer. Those
    // that beNotified has already dropped are no longer reached from here.
    if (pNear_)
        pNear_->detach(this);
    for (const auto& [id, pActor] : listed_)
        pActor->detach(this);
}

SimAction* VLLogModifyEntryExitPortalAction::parse(SimCondition* pCondition, bool enabled, UtlLineTokeniser& tokeniser)
{
    auto* pAction = new VLLogModifyEntryExitPortalAction(pCondition, enabled);
    string portalName;
    bool named = false;
    {
        // The custom words come back to this action through its one-argument parse. The last
        // pointer given to addString and addBool records that the line was present, which is how
        // an absent "visible" line leaves the portal's visibility alone.
        VLPhysBlockParser parser(tokeniser, false);
        parser.addCustom("sensitivity", pAction);
        parser.addCustom("transform", pAction);
        parser.addString("portal_name", &portalName, &named);
        parser.addBool("visible", &pAction->visible_, &pAction->changeVisibility_);
        parser.parse();
    }
    // The portal is looked up after the whole block is read, so portal_name may stand on any line.
    // On an error the action is still returned, and perform does nothing while pPortal_ is unset.
    UtlTokeniserParser messages;
    if (named && scenario().hasEntryExitPortal(portalName.view()))
        pAction->pPortal_ = &scenario().entryExitPortal(portalName.view());
    else if (named)
        messages.errorStream() << "'" << portalName << "' is not a valid entry/exit portal";
    else
        messages.errorStream() << "portal_name" << " not defined for " << keyword() << " action";
    if (messages.errorOccurred())
        messages.reportError(tokeniser);
    return pAction;
}

bool VLLogModifyEntryExitPortalAction::parse(UtlLineTokeniser& tokeniser)
{
    const string& word = tokeniser.tokens()[0];
    if (word == "sensitivity")
        readSensitivity(tokeniser);
    else if (word == "transform")
        readTransform(tokeniser);
    // True is returned even when the line was rejected; the readers report their own errors and
    // leave the block parser to carry on.
    return true;
}

void VLLogModifyEntryExitPortalAction::readSensitivity(UtlLineTokeniser& tokeniser)
{
    UtlTokeniserParser messages;
    if (!messages.checkItemCount(tokeniser, 2, 2))
        return;
    const string word = tokeniser.tokens()[1];
    bool list = false;
    if (word == "no_actors")
        actorMode_ = NO_ACTORS;
    else if (word == "all_actors")
        actorMode_ = ALL_ACTORS;
    else if (word == "replace_actors")
        actorMode_ = REPLACE_ACTORS, list = true;
    else if (word == "add_actors")
        actorMode_ = ADD_ACTORS, list = true;
    else
    {
        messages.errorStream() << "'" << word << "' is not a valid " << "sensitivity" << " specifier";
        messages.reportError(tokeniser);
        return;
    }
    // Set once the word is known to be valid, but before the list is read. If the list then fails
    // to parse, the mode still applies with whatever listed_ holds.
    changeActors_ = true;
    if (!list)
        return;
    std::vector<VLLogActor*> actors;
    if (!VLLogEntryExitPortalImpl::parseListedActors(tokeniser, actors))
        return;
    // try_emplace refuses an id that is already present, so an actor named twice, or again in a
    // second sensitivity line, is attached once for the list.
    for (VLLogActor* pActor : actors)
        if (listed_.try_emplace(pActor->clientData(), pActor).second)
            pActor->attach(this);
}

void VLLogModifyEntryExitPortalAction::readTransform(UtlLineTokeniser& tokeniser)
{
    UtlTokeniserParser messages;
    // A first check wide enough for both methods, made before tokens[1] is touched; each branch
    // then asks for its exact count, 8 for explicit and 5 for near_actor, keyword included.
    if (!messages.checkItemCount(tokeniser, 5, 8))
        return;
    const vlscript::Tokens& tokens = tokeniser.tokens();
    const string method = tokens[1];
    if (method == "explicit")
    {
        if (!messages.checkItemCount(tokeniser, 8, 8))
            return;
        const MexPoint3d position(static_cast<float>(vlscript::realAt(tokens, 2)),
                                  static_cast<float>(vlscript::realAt(tokens, 3)),
                                  static_cast<float>(vlscript::realAt(tokens, 4)));
        // The angles are taken as radians with no conversion: "transform explicit 100 50 0 0 0
        // 1.57" puts the portal at (100, 50, 0) with a third angle of 1.57 radians.
        const MexEulerAngles angles(MexRadians(static_cast<float>(vlscript::realAt(tokens, 5))),
                                    MexRadians(static_cast<float>(vlscript::realAt(tokens, 6))),
                                    MexRadians(static_cast<float>(vlscript::realAt(tokens, 7))));
        transform_ = MexTransform3d(angles, position);
        changeTransform_ = true;
        transformMode_ = EXPLICIT;
    }
    else if (method == "near_actor")
    {
        if (!messages.checkItemCount(tokeniser, 5, 5))
            return;
        const string race = tokens[2];
        const string name = tokens[3];
        VLLogActor* pActor = nullptr;
        // Either failure leaves pActor null, so the single test below reports both, and the
        // earlier transform settings stay as they were.
        if (!scenario().raceIsKnown(race.view()))
            messages.errorStream() << "'" << race << "' is not a valid race name";
        else if (!(pActor = vlscript::firstActorOfClass(name, scenario().raceByName(race.view()))))
            messages.errorStream() << "'" << name << "' is not a valid actor";
        if (!pActor)
        {
            messages.reportError(tokeniser);
            return;
        }
        clearance_ = static_cast<float>(vlscript::realAt(tokens, 4));
        if (pActor != pNear_)
        {
            // pNear_ must change before release is called, because release keeps any actor that is
            // still pNear_; in the other order the old actor would never be detached.
            VLLogActor* pBefore = pNear_;
            pNear_ = pActor;
            release(pBefore);
            pActor->attach(this);
        }
        changeTransform_ = true;
        transformMode_ = NEAR_ACTOR;
    }
    else
    {
        messages.errorStream() << "'" << method << "' is not a valid " << "transform" << " method" << '\n';
        messages.reportError(tokeniser);
    }
}

bool VLLogModifyEntryExitPortalAction::isListed(const VLLogActor* pActor) const
{
    // Compares pointers instead of looking up the clientData key, so nothing is called on the
    // actor itself.
    return std::any_of(listed_.begin(), listed_.end(), [pActor](const auto& entry) { return entry.second == pActor; });
}

void VLLogModifyEntryExitPortalAction::release(VLLogActor* pActor)
{
    // One actor can be both near and listed, so it is detached when neither use remains.
    if (pActor && pActor != pNear_ && !isListed(pActor))
        pActor->detach(this);
}

MexTransform3d VLLogModifyEntryExitPortalAction::nearActorTransform() const
{
    MexPoint3d at;
    pNear_->position(&at);
    MexPoint2d spot(at.x(), at.y());
    if (scenario().hasNavigation())
    {
        const NavFreePositionFinder finder(scenario().navigation());
        MexPoint2d found;
        // Without navigation, or when no free position is found, the spot stays at the actor's own
        // position.
        if (finder.find(MexPoint2d(at.x(), at.y()), clearance_, NavFreePositionFinder::ALL_ACTORS, found))
            spot = found;
    }
    const MexPoint3d position(spot.x(), spot.y(), 0.0f);
    // With the spot on the actor there is no direction to face, and normalising a zero vector
    // would give no usable axis, so the transform carries the position alone.
    if (spot.x() == at.x() && spot.y() == at.y())
        return MexTransform3d(position);
    // The x axis points from the portal to the actor in the ground plane, and y completes the
    // frame. For an actor at (10, 0) and a spot at (4, 0), the difference (6, 0, 0) becomes x =
    // (1, 0, 0) and y = z cross x = (0, 1, 0).
    MexVec3 xAxis(at.x() - spot.x(), at.y() - spot.y(), 0.0f);
    xAxis.normalise();
    const MexVec3 zAxis(0.0f, 0.0f, 1.0f);
    MexVec3 yAxis;
    MexVec3::crossProduct(zAxis, xAxis, yAxis);
    return MexTransform3d(xAxis, yAxis, zAxis, position);
}

void VLLogModifyEntryExitPortalAction::perform()
{
    if (!pPortal_)
        return;
    VLLogEntryExitPortalImpl& portal = pPortal_->impl();
    if (changeVisibility_)
    {
        if (visible_)
            portal.show();
        else
            portal.hide();
    }
    if (changeActors_)
    {
        // For a portal that lists A and B and an action that lists C, replace_actors leaves C,
        // while add_actors leaves A, B and C.
        switch (actorMode_)
        {
        case ALL_ACTORS:
            portal.admitAllActors();
            break;
        case NO_ACTORS:
            portal.clearListedActors();
            break;
        case REPLACE_ACTORS:
            portal.clearListedActors();
            for (const auto& [id, pActor] : listed_)
                portal.addListedActor(pActor);
            break;
        case ADD_ACTORS:
            for (const auto& [id, pActor] : listed_)
                portal.addListedActor(pActor);
            break;
        default:
            break;
        }
    }
    if (changeTransform_)
    {
        // The near position is worked out on each run, so it follows where the actor is now, not
        // where it was at parsing. If that actor has gone, the portal stays where it is.
        if (transformMode_ == EXPLICIT)
            portal.rebuildModel(transform_);
        else if (pNear_)
            portal.rebuildModel(nearActorTransform());
    }
    // Tested after the changes above, so that it sees the portal's new state; a portal that
    // already has a trigger is not armed again.
    if (portal.isActive() && !portal.hasTrigger())
        portal.armTrigger();
    portal.updateDisplayState();
}

void VLLogModifyEntryExitPortalAction::print(std::ostream& out) const
{
    out << "VLLogModifyEntryExitPortalAction (target portal: '" << (pPortal_ ? pPortal_->name() : string())
        << "')\n";
}

bool VLLogModifyEntryExitPortalAction::beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t)
{
    if (event != 0)
        return true;
    // The cast holds because this action attaches itself to VLLogActor objects alone. Both the
    // list and pNear_ are cleared, since one actor may be in each, and false is returned if either
    // held it.
    auto* pActor = static_cast<VLLogActor*>(pSubject);
    const bool listed = std::erase_if(listed_, [pActor](const auto& entry) { return entry.second == pActor; }) > 0;
    const bool near = pActor == pNear_;
    if (near)
        pNear_ = nullptr;
    return !(listed || near);
}

void perWrite(PerOstream& out, const VLLogModifyEntryExitPortalAction& action)
{
    out << static_cast<const SimAction&>(action) << action.pPortal_ << action.changeVisibility_ << action.visible_
        << action.changeActors_;
    perWriteRaw(out, action.actorMode_);
    out << action.changeTransform_;
    perWriteRaw(out, action.transformMode_);
    out << action.transform_ << action.clearance_ << static_cast<const VLLogActor*>(action.pNear_);
    // The count goes first so that the reader can size its vector. The map's ids are not saved, as
    // loading takes them from the actors again.
    perWriteCount(out, static_cast<std::uint32_t>(action.listed_.size()));
    for (const auto& [id, pActor] : action.listed_)
        out << static_cast<const VLLogActor*>(pActor);
}

void perRead(PerIstream& in, VLLogModifyEntryExitPortalAction& action)
{
    in >> static_cast<SimAction&>(action) >> action.pPortal_ >> action.changeVisibility_ >> action.visible_ >>
        action.changeActors_;
    perReadRaw(in, action.actorMode_);
    in >> action.changeTransform_;
    perReadRaw(in, action.transformMode_);
    in >> action.transform_ >> action.clearance_ >> action.pNear_;
    if (in.failed())
        return;
    // Both modes were read as plain integers, so they are checked before any observer link is
    // registered for this action.
    if (!isActorMode(action.actorMode_) ||
        (action.transformMode_ != VLLogModifyEntryExitPortalAction::EXPLICIT &&
         action.transformMode_ != VLLogModifyEntryExitPortalAction::NEAR_ACTOR))
    {
        in.fail("VLLogModifyEntryExitPortalAction: mode out of range");
        return;
    }
    VLLogPersistence& links = VLLogPersistence::instance();
    links.registerObserverLink(&action, &action.pNear_);
    const std::uint32_t count = Persistence::instance().readCount(
        in, perimpl::minimumElementBytes<VLLogActor*>(), maxListed, "listed actor count");
    if (in.failed())
        return;
    // Sized once: the observer links point into the vector until the load ends.
    action.loaded_.assign(count, nullptr);
    // The loop variable must be a reference: the link is given the address of the vector's slot,
    // and a copy would be gone after each pass.
    for (VLLogActor*& pActor : action.loaded_)
    {
        in >> pActor;
        if (in.failed())
            return;
        links.registerObserverLink(&action, &pActor);
    }
    // The keys of listed_ come from calling clientData on the actors, so filling the map is put
    // off until the item's end instead of being done while pointers are still being read. Null
    // entries are skipped and repeated ids collapse into one.
    Persistence::instance().atItemEnd(
        in,
        [](PerIstream& read, void* pContext) {
            auto& self = *static_cast<VLLogModifyEntryExitPortalAction*>(pContext);
            if (!read.failed())
                for (VLLogActor* pActor : self.loaded_)
                    if (pActor)
                        self.listed_.try_emplace(pActor->clientData(), pActor);
        },
        &action);
}
