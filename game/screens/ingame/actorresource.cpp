/*
 * Keeps either a set of selected actors or one examined actor, never both: select() drops the
 * examined one and examine() empties the set. The other selection commands are built on select()
 * and removeActor(), which keep the map, the actor's state, its waypoints, the observer link and a
 * following camera in step. Putting an actor in makes this the manager's current resource;
 * deselect() and clearSelection() give that up again. beNotified() drops an actor that is being
 * deleted. The centring, following and animation commands read the set without changing it.
 */
#include "game/screens/ingame/actorresource.hpp"

#include "game/screens/ingame/impl/actorresourceimpl.hpp"
#include "game/screens/ingame/resourcemanager.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/immobileactor.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/cameras/cameras.hpp"
#include "game/logic/cameras/motioncontrol.hpp"
#include "game/logic/scenario/controller.hpp"
#include "game/logic/scenario/placeofpower.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/squad.hpp"
#include "game/logic/spells/wizard.hpp"

#include "game/data/classdata.hpp"
#include "game/data/objectdata.hpp"
#include "base/debugprint.hpp"
#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "maths/quad3d.hpp"
#include "maths/vec3.hpp"
#include "network/network.hpp"
#include "world/animationtable.hpp"
#include "world/camera.hpp"
#include "world/entity.hpp"
#include "world/manager.hpp"
#include "world/scene.hpp"
#include "world/volumeselector.hpp"

#include "render/viewportstate.hpp"

#include <algorithm>
#include <ostream>
#include <set>
#include <vector>

namespace
{
// The selection voice message of VLLogMobileActor::playVMail.
constexpr std::int32_t SELECTION_MESSAGE = 0;
constexpr std::uint32_t GROUP_COUNT = 10;
// Ids count up from here: with three places of power, 7000, 7001 and 7002 are tried.
constexpr std::uint32_t FIRST_PLACE_OF_POWER_ID = 7000;
constexpr std::int32_t EXPERIENCE_STEP = 100;

VLLogScenario& scenario()
{
    return VLLogScenario::instance();
}

VLLogCameras& cameras()
{
    return VLLogCameras::instance();
}

// The current camera's motion control places the camera at the point.
void jumpTo(const MexPoint3d& point)
{
    if (cameras().currentCameraIndex() < 0)
        return;
    cameras().currentMotionControl().moveTo(point);
}

// Two actors are of one kind when both the race and the string id of their physical data agree, so
// the same creature of another race does not count.
bool sameKind(const VLLogActor& a, const VLLogActor& b)
{
    return a.race() == b.race() && a.physicalData().stringId() == b.physicalData().stringId();
}

// The entities with client data that the viewport's camera sees through the whole viewport.
W4dVolumeSelector::Entities entitiesOnScreen(const W4dScene& viewport)
{
    // The viewport's origin is added to its size: x 10 with width 600 gives a rectangle from 10 to
    // 610.
    const RenViewportState& state = viewport.viewportState();
    const MexPoint2d low(float(state.viewportX()), float(state.viewportY()));
    const MexPoint2d high(low.x() + float(state.viewportWidth()), low.y() + float(state.viewportHeight()));
    return vlGuiEntitiesInside(viewport, low, high);
}

// For callers that walk over actors and need to ask of each whether its id is on screen.
std::set<std::uint32_t> idsOnScreen(const W4dScene& viewport)
{
    std::set<std::uint32_t> ids;
    for (const W4dEntity* pEntity : entitiesOnScreen(viewport))
        ids.insert(pEntity->clientData());
    return ids;
}

// The local race's numbered group; null without a local race or for a number beyond 9.
VLLogSquad* localGroup(std::uint32_t n)
{
    if (n >= GROUP_COUNT || !scenario().hasLocalRace())
        return nullptr;
    return &scenario().raceGroup(scenario().localRace(), n);
}

// The local player's wizard, outside network sessions only.
VLLogWizard* diagnosticWizard()
{
    // Tested from left to right, so that localController() below is asked for only when the local
    // race has a controller.
    if (NetNetwork::instance().isSessionOpen() || !scenario().hasLocalRace() || !scenario().localRaceHasController())
        return nullptr;
    VLLogActor* pWizard = scenario().localController().wizard();
    return pWizard ? dynamic_cast<VLLogWizard*>(pWizard) : nullptr;
}

// The animation index wrapped to the entity's animations: 0 at or beyond the count, the last one
// below 0.
std::int32_t wrappedIndex(std::int32_t index, std::size_t count)
{
    // The count is made signed before comparing; as an unsigned comparison, -1 would pass for a
    // huge index and give 0. This is no modulo: with 5 animations, 7 gives 0 and -3 gives 4. The
    // count must not be 0, which animationsOf() sees to.
    if (index >= std::int32_t(count))
        return 0;
    if (index < 0)
        return std::int32_t(count) - 1;
    return index;
}

// The entity's animation table when it has one with animations.
const W4dAnimationTable* animationsOf(const VLLogActor& actor)
{
    // Each step guards the next: the entity, its animations, the table pointer, and last a table
    // that is not empty.
    if (!actor.hasEntity())
        return nullptr;
    W4dEntity* pEntity = actor.pEntity();
    if (!pEntity->hasAnimations())
        return nullptr;
    const W4dEntity::AnimationTablePtr* pTable = pEntity->animations();
    if (!pTable || !pTable->isSet() || (*pTable)->size() == 0)
        return nullptr;
    return &**pTable;
}
} // namespace

// Turns a screen rectangle into a four-sided volume seen from the camera and returns the entities
// the selector finds in it. Without a camera the result is empty.
W4dVolumeSelector::Entities vlGuiEntitiesInside(const W4dScene& viewport, const MexPoint2d& low, const MexPoint2d& high)
{
    W4dCamera* pCamera = viewport.pCamera();
    if (!pCamera)
        return {};
    const MexPoint2d corners[4] = {low, MexPoint2d(high.x(), low.y()), high, MexPoint2d(low.x(), high.y())};
    MexPoint3d points[4];
    for (int i = 0; i < 4; ++i)
        viewport.projectThroughCamera(points[i], corners[i], 0.0);
    // The selector wants the corners turning so that its side planes face away from the middle of
    // the rectangle; where the screen's left is the camera's +y (the left-handed drawing), the
    // screen's order turns the other way.
    const MexVec3 first(points[0].x(), points[0].y(), points[0].z());
    const MexVec3 second(points[1].x(), points[1].y(), points[1].z());
    // The sum of the four corners serves as the middle: only the sign of the dot product matters,
    // so there is no division by 4.
    MexVec3 middle;
    for (const MexPoint3d& p : points)
        middle += MexVec3(p.x(), p.y(), p.z());
    MexVec3 side;
    MexVec3::crossProduct(first, second, side);
    // For example, first (1, 1, 1), second (1, -1, 1) and a sum of (4, 0, 0) give the cross
    // product (2, 0, -2) and a dot product of 8, so the order is reversed. With the y signs
    // swapped it is -8 and the screen's order stays. Reversing swaps corners 1 and 3, which keeps
    // the rectangle and turns only its direction.
    const bool reversed = side.dotProduct(middle) > 0.0f;
    W4dVolumeSelector selector(*pCamera, reversed ? MexQuad3d(points[0], points[3], points[2], points[1])
                                                  : MexQuad3d(points[0], points[1], points[2], points[3]));
    return selector.select();
}

bool vlGuiIsUsable(const VLLogActor& actor)
{
    // The isImmobile() test must come first, since the static_cast is valid only for an immobile
    // actor.
    return actor.isImmobile() && static_cast<const VLLogImmobileActor&>(actor).immobileData().usable();
}

MexPoint3d vlGuiPositionOf(const W4dSubject& subject)
{
    MexPoint3d position;
    subject.position(&position);
    return position;
}

// Asks the actor whether it may take this state. select() and examine() set theirs without asking,
// so the choice lies with their callers; activate() and the removals ask first.
bool vlGuiAcceptsSelectionState(const VLLogActor& actor, VLLogSelection state)
{
    return actor.isTargetable(static_cast<std::int32_t>(state));
}

VLGuiActorResource::VLGuiActorResource(VLGuiResourceManager& manager)
    : pImpl_(std::make_unique<VLGuiActorResourceImpl>(manager))
{
}

VLGuiActorResource::~VLGuiActorResource()
{
    VLGuiActorResourceImpl& impl = *pImpl_;
    impl.pManager->releaseResource(this);
    // The actors forget this observer; their states stay.
    for (const auto& entry : impl.selection)
        entry.second->detach(this);
    if (impl.pExamined)
        impl.pExamined->detach(this);
}

// Sets the states again on what is already held. It attaches nothing and shows no waypoints, as
// select() did that when the actor was added.
void VLGuiActorResource::activate()
{
    VLGuiActorResourceImpl& impl = *pImpl_;
    for (const auto& entry : impl.selection)
        if (vlGuiAcceptsSelectionState(*entry.second, VLLogSelection::PERMANENT_SELECTED))
            entry.second->setSelectionState(VLLogSelection::PERMANENT_SELECTED);
    if (impl.pExamined && vlGuiAcceptsSelectionState(*impl.pExamined, VLLogSelection::PERMANENT_SELECTED))
        impl.pExamined->setSelectionState(VLLogSelection::PERMANENT_SELECTED);
}

void VLGuiActorResource::deactivate()
{
    removeAll();
}

// Takes out an actor that is being deleted. The steps resemble those of removeActor(), but there
// is no detach() and the waypoints are left alone. Events other than 0 change nothing here.
bool VLGuiActorResource::beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t)
{
    if (event != 0)
        return true;
    VLGuiActorResourceImpl& impl = *pImpl_;
    VLLogActor* pActor = nullptr;
    if (impl.pExamined && static_cast<W4dSubject*>(impl.pExamined) == pSubject)
    {
        pActor = impl.pExamined;
        impl.pExamined = nullptr;
    }
    else
    {
        // The entry is searched for by address, with both sides as W4dSubject pointers, since that
        // is the type the notification carries.
        const auto found = std::find_if(impl.selection.begin(), impl.selection.end(), [pSubject](const auto& entry) {
            return static_cast<W4dSubject*>(entry.second) == pSubject;
        });
        if (found == impl.selection.end())
            return false;
        pActor = found->second;
        impl.selection.erase(found);
    }
    if (impl.pLastCentred == pActor)
        impl.pLastCentred = nullptr;
    if (vlGuiAcceptsSelectionState(*pActor, VLLogSelection::NOT_SELECTED))
        pActor->setSelectionState(VLLogSelection::NOT_SELECTED);
    // A camera on the leaving actor passes to the first one still selected, or stops following
    // when none is left. The entry is already erased, so the camera cannot be given the same actor
    // again.
    if (cameras().isFollowing(pActor))
    {
        if (impl.selection.empty())
            cameras().stopFollowing();
        else
            cameras().follow(impl.selection.begin()->second);
    }
    if (isEmpty())
        impl.pManager->releaseResource(this);
    return false;
}

// The examined actor counts as selected too. In the map the pointer is compared as well as the id,
// so another actor under the same id is not mistaken for this one.
bool VLGuiActorResource::isSelected(const VLLogActor& actor) const
{
    const VLGuiActorResourceImpl& impl = *pImpl_;
    if (impl.pExamined == &actor)
        return true;
    const auto found = impl.selection.find(actor.clientData());
    return found != impl.selection.end() && found->second == &actor;
}

// A usable immobile actor qualifies even if it refuses the permanent state. An actor already held
// does not, which keeps callers from adding it twice.
bool VLGuiActorResource::isSelectable(const VLLogActor& actor) const
{
    return !isSelected(actor) &&
           (vlGuiAcceptsSelectionState(actor, VLLogSelection::PERMANENT_SELECTED) || vlGuiIsUsable(actor));
}

bool VLGuiActorResource::isEmpty() const
{
    return pImpl_->selection.empty() && !pImpl_->pExamined;
}

// Counts the set only: while an actor is examined this is 0, though isEmpty() is false.
std::size_t VLGuiActorResource::selectionSize() const
{
    return pImpl_->selection.size();
}

std::size_t VLGuiActorResource::countSelectedWizards() const
{
    const auto& selection = pImpl_->selection;
    return std::size_t(
        std::count_if(selection.begin(), selection.end(), [](const auto& entry) { return entry.second->isWizard(); }));
}

// Returns a copy, so a caller may change the selection while it goes through the list.
ctl_pvector<VLLogActor> VLGuiActorResource::selectedActors() const
{
    ctl_pvector<VLLogActor> actors;
    actors.reserve(pImpl_->selection.size());
    for (const auto& entry : pImpl_->selection)
        actors.push_back(entry.second);
    return actors;
}

VLLogActor* VLGuiActorResource::examinedActor() const
{
    return pImpl_->pExamined;
}

// The local race's own actors are not foreign, nor is a party member's wizard; a party member's
// other creatures are.
bool VLGuiActorResource::isForeignActor(const VLLogActor& actor)
{
    const Disposition disposition =
        scenario().disposition(scenario().localRace(), static_cast<std::int32_t>(actor.race()));
    return !(disposition == Disposition::SAME_RACE || (disposition == Disposition::PARTY_MEMBER && actor.isWizard()));
}

// The actor must not be in the set yet: emplace() would keep the old entry, but the waypoints, the
// attach() and the voice message would be repeated. Callers ask isSelectable() or isSelected(), or
// empty the set first.
void VLGuiActorResource::select(VLLogActor& actor)
{
    VLGuiActorResourceImpl& impl = *pImpl_;
    // The examined actor goes before the first selected one comes in, which keeps the two kinds of
    // holding apart.
    if (impl.pExamined)
        removeActor(*impl.pExamined);
    impl.pManager->setResource(this);
    impl.selection.emplace(actor.clientData(), &actor);
    actor.setSelectionState(VLLogSelection::PERMANENT_SELECTED);
    actor.showOrderWaypoints();
    actor.attach(this);
    if (VLLogMobileActor* pMobile = vlGuiMobile(actor); pMobile && pMobile->canPlayVMail())
        pMobile->playVMail(SELECTION_MESSAGE);
    // A camera that is following moves on to the newest member: while it follows one actor, adding
    // a second makes it follow the second. A camera that follows nobody stays so.
    if (cameras().isFollowingActor())
        cameras().follow(&actor);
}

// Undoes select() or examine() for one actor but does not release the resource. That is left to
// the callers, so that removeAll() can come before a new selection.
void VLGuiActorResource::removeActor(VLLogActor& actor)
{
    VLGuiActorResourceImpl& impl = *pImpl_;
    if (impl.pExamined == &actor)
        impl.pExamined = nullptr;
    else
    {
        if (const auto found = impl.selection.find(actor.clientData());
            found != impl.selection.end() && found->second == &actor)
            impl.selection.erase(found);
        // Only for actors from the set, as examine() never shows any waypoints.
        actor.hideOrderWaypoints();
    }
    // Forgotten here so that the next centring step does not start from an actor that has left.
    if (impl.pLastCentred == &actor)
        impl.pLastCentred = nullptr;
    if (vlGuiAcceptsSelectionState(actor, VLLogSelection::NOT_SELECTED))
        actor.setSelectionState(VLLogSelection::NOT_SELECTED);
    actor.detach(this);
    // Must follow the erase above, or the first entry could still be the actor that is leaving.
    if (cameras().isFollowing(&actor))
    {
        if (impl.selection.empty())
            cameras().stopFollowing();
        else
            cameras().follow(impl.selection.begin()->second);
    }
}

void VLGuiActorResource::removeAll()
{
    VLGuiActorResourceImpl& impl = *pImpl_;
    // Takes the first entry each time because removeActor() erases it from the map. The loop ends
    // only if each actor's clientData() is still the key it was added under. A camera following a
    // member is passed along the remaining ones and stops with the last.
    while (!impl.selection.empty())
        removeActor(*impl.selection.begin()->second);
    if (impl.pExamined)
        removeActor(*impl.pExamined);
}

// The resource is released only when this was the last actor held.
void VLGuiActorResource::deselect(VLLogActor& actor)
{
    removeActor(actor);
    if (isEmpty())
        pImpl_->pManager->releaseResource(this);
}

// Releases even if nothing was selected. The object stays in use afterwards: a select() that
// follows makes it the current resource again.
void VLGuiActorResource::clearSelection()
{
    removeAll();
    pImpl_->pManager->releaseResource(this);
}

// Like select() for a single actor, but without waypoints, voice message or camera, and the actor
// goes into its own pointer and not into the set.
void VLGuiActorResource::examine(VLLogActor& actor)
{
    VLGuiActorResourceImpl& impl = *pImpl_;
    removeAll();
    impl.pManager->setResource(this);
    impl.pExamined = &actor;
    actor.setSelectionState(VLLogSelection::PERMANENT_SELECTED);
    actor.attach(this);
}

void VLGuiActorResource::selectAllOfKindOnScreen(VLLogActor& actor, const W4dScene& viewport)
{
    removeAll();
    // Asked only after removeAll(): an actor that was still selected would not count as
    // selectable, and nothing would be added.
    if (isSelectable(actor))
        addAllOfKindOnScreen(actor, viewport);
}

void VLGuiActorResource::addAllOfKindOnScreen(VLLogActor& actor, const W4dScene& viewport)
{
    for (const W4dEntity* pEntity : entitiesOnScreen(viewport))
    {
        const std::uint32_t id = pEntity->clientData();
        // An entity's client data need not belong to an actor, so the id is checked before it is
        // looked up.
        if (!scenario().hasActor(id))
            continue;
        VLLogActor& other = scenario().actor(id);
        // The clicked actor is itself among those on screen; isSelectable() passes over it, and
        // over others of its kind, if they are already in.
        if (sameKind(other, actor) && isSelectable(other))
            select(other);
    }
}

void VLGuiActorResource::removeAllOfKindOnScreen(VLLogActor& actor, const W4dScene& viewport)
{
    const std::set<std::uint32_t> onScreen = idsOnScreen(viewport);
    // Collected first and deselected afterwards, because deselect() erases from the map that this
    // loop walks over.
    std::vector<VLLogActor*> leaving;
    for (const auto& [id, pSelected] : pImpl_->selection)
        if (sameKind(*pSelected, actor) && pSelected->hasEntity() && onScreen.count(id) != 0)
            leaving.push_back(pSelected);
    for (VLLogActor* pLeaving : leaving)
        deselect(*pLeaving);
}

// Does not ask isSelectable(): each actor in the list with this class and race is taken, so the
// caller answers for the list. The same holds for selectAllActors().
void VLGuiActorResource::selectAllOfClass(std::int32_t race, const VLPhysObjectData& classData,
                                          const ctl_pvector<VLLogActor>& actors)
{
    removeAll();
    for (VLLogActor* pActor : actors)
        if (pActor->physicalData().stringId() == classData.stringId() && static_cast<std::int32_t>(pActor->race()) == race)
            select(*pActor);
}

void VLGuiActorResource::selectAllActors(const ctl_pvector<VLLogActor>& actors)
{
    removeAll();
    for (VLLogActor* pActor : actors)
        select(*pActor);
}

void VLGuiActorResource::selectActorsOnScreen(const ctl_pvector<VLLogActor>& actors, const W4dScene& viewport)
{
    removeAll();
    const std::set<std::uint32_t> onScreen = idsOnScreen(viewport);
    for (VLLogActor* pActor : actors)
    {
        const std::uint32_t id = pActor->clientData();
        // The id must be on screen, be known to the scenario and lead back to this very actor; an
        // id that now names another actor is passed over.
        if (onScreen.count(id) != 0 && scenario().hasActor(id) && &scenario().actor(id) == pActor)
            select(*pActor);
    }
}

void VLGuiActorResource::selectWizard(VLLogWizard& wizard)
{
    VLLogActor& actor = wizard;
    const auto& selection = pImpl_->selection;
    // The first call selects the wizard alone. Calling again while it is the only one selected
    // moves the camera to it and leaves the selection as it is.
    if (selection.size() == 1 && selection.begin()->second == &actor)
    {
        jumpTo(vlGuiPositionOf(actor));
        return;
    }
    removeAll();
    select(actor);
}

// Steps back through the list from the only selected actor. With none or several selected, or one
// that is not in the list, it starts at the last entry.
void VLGuiActorResource::selectPreviousActor(const ctl_pvector<VLLogActor>& actors)
{
    if (actors.empty())
        return;
    const std::size_t n = actors.size();
    std::size_t i = n - 1;
    if (pImpl_->selection.size() == 1)
    {
        const VLLogActor* pOnly = pImpl_->selection.begin()->second;
        // Adding n before subtracting keeps the unsigned index from wrapping below 0: from index 0
        // of 4 it is (0 + 4 - 1) % 4 = 3.
        if (const auto at = std::find(actors.begin(), actors.end(), pOnly); at != actors.end())
            i = (std::size_t(at - actors.begin()) + n - 1) % n;
    }
    // The local wizard is stepped over: in a list of wizard, a, b with a selected, the index goes
    // from 1 to 0 and on to 2, which is b. If the wizard is the only entry the second test
    // returns, with the selection unchanged.
    if (actors[i]->isLocalPlayerWizard())
        i = (i + n - 1) % n;
    if (actors[i]->isLocalPlayerWizard())
        return;
    removeAll();
    select(*actors[i]);
}

// Mirrors selectPreviousActor(), starting at the first entry. In a list of wizard, a, b with b
// selected, (2 + 1) % 3 gives the wizard at 0, and the extra step gives a.
void VLGuiActorResource::selectNextActor(const ctl_pvector<VLLogActor>& actors)
{
    if (actors.empty())
        return;
    const std::size_t n = actors.size();
    std::size_t i = 0;
    if (pImpl_->selection.size() == 1)
    {
        const VLLogActor* pOnly = pImpl_->selection.begin()->second;
        const auto at = std::find(actors.begin(), actors.end(), pOnly);
        i = at == actors.end() ? 0 : (std::size_t(at - actors.begin()) + 1) % n;
    }
    if (actors[i]->isLocalPlayerWizard())
        i = (i + 1) % n;
    if (actors[i]->isLocalPlayerWizard())
        return;
    removeAll();
    select(*actors[i]);
}

// The old selection goes even when the number has no group or the group is empty.
void VLGuiActorResource::selectGroup(std::uint32_t n)
{
    clearSelection();
    addGroup(n);
}

void VLGuiActorResource::addGroup(std::uint32_t n)
{
    const VLLogSquad* pGroup = localGroup(n);
    if (!pGroup)
        return;
    // A copy of the member list, so the loop does not depend on the group staying unchanged while
    // select() runs.
    const ctl_pvector<VLLogActor> members = pGroup->members();
    for (VLLogActor* pMember : members)
        if (isSelectable(*pMember))
            select(*pMember);
}

// The group is looked up before anything changes, so a bad number leaves the selection alone. The
// actors must be handed over before selectGroup(), which clears the very set this loop reads.
void VLGuiActorResource::assignGroup(std::uint32_t n)
{
    VLLogSquad* pGroup = localGroup(n);
    if (!pGroup)
        return;
    pGroup->clear();
    for (const auto& entry : pImpl_->selection)
        pGroup->setMode(entry.second);
    selectGroup(n);
}

void VLGuiActorResource::extendGroup(std::uint32_t n)
{
    VLLogSquad* pGroup = localGroup(n);
    if (!pGroup)
        return;
    // Unlike assignGroup() this keeps the present members and hands over only actors the group
    // does not contain yet. The selection then becomes the whole group.
    for (const auto& entry : pImpl_->selection)
        if (!pGroup->contains(entry.second))
            pGroup->setMode(entry.second);
    selectGroup(n);
}

void VLGuiActorResource::selectGroupAndCentre(std::uint32_t n)
{
    selectGroup(n);
    centreOnSelection();
}

void VLGuiActorResource::addGroupAndCentre(std::uint32_t n)
{
    addGroup(n);
    centreOnSelection();
}

void VLGuiActorResource::centreOnSelection()
{
    const auto& selection = pImpl_->selection;
    // Returning here also avoids a division by zero in the mean below.
    if (selection.empty())
        return;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    for (const auto& entry : selection)
    {
        const MexPoint3d position = vlGuiPositionOf(*entry.second);
        x += position.x();
        y += position.y();
        z += position.z();
    }
    const float n = float(selection.size());
    // The camera goes to the mean of the positions: actors at x 10 and x 30 bring it to x 20, even
    // if nobody stands there.
    jumpTo(MexPoint3d(x / n, y / n, z / n));
}

namespace
{
// One step through the set from the last centred actor, a second one past the local wizard; the
// camera jumps to the actor reached unless it is the local wizard.
void centreOnStep(VLGuiActorResourceImpl& impl, bool forward)
{
    std::vector<VLLogActor*> set;
    for (const auto& entry : impl.selection)
        set.push_back(entry.second);
    if (set.empty())
        return;
    const std::size_t n = set.size();
    const auto at = std::find(set.begin(), set.end(), impl.pLastCentred);
    const auto step = [n, forward](std::size_t i) { return forward ? (i + 1) % n : (i + n - 1) % n; };
    // Without a last centred actor in the set, forward begins at the first entry and backward at
    // the last. Otherwise the step wraps round: of three, forward from 2 gives 0 and backward from
    // 0 gives 2.
    std::size_t i = forward ? 0 : n - 1;
    if (impl.pLastCentred && at != set.end())
        i = step(std::size_t(at - set.begin()));
    if (set[i]->isLocalPlayerWizard())
        i = step(i);
    // True here when the local wizard is the only one selected; the camera and the last centred
    // actor then stay as they were.
    if (set[i]->isLocalPlayerWizard())
        return;
    jumpTo(vlGuiPositionOf(*set[i]));
    impl.pLastCentred = set[i];
}

// The places of power in id order, searched from the one after (or before) the current one for
// one that an actor of the local race holds.
void placeOfPowerStep(VLGuiActorResourceImpl& impl, bool forward)
{
    VLLogScenario& world = scenario();
    const std::size_t n = world.placesOfPower();
    // Built anew at each call. Ids without a place are left out, so positions in this list need
    // not match the ids.
    std::vector<VLLogPlaceOfPower*> places;
    for (std::size_t i = 0; i < n; ++i)
        if (VLLogPlaceOfPower* pPlace = world.placeOfPowerById(FIRST_PLACE_OF_POWER_ID + std::uint32_t(i)))
            places.push_back(pPlace);
    if (places.empty())
    {
        impl.pCurrentPlaceOfPower = nullptr;
        return;
    }
    const std::size_t count = places.size();
    const auto at = std::find(places.begin(), places.end(), impl.pCurrentPlaceOfPower);
    std::size_t start = 0;
    if (impl.pCurrentPlaceOfPower && at != places.end())
    {
        const std::size_t current = std::size_t(at - places.begin());
        start = forward ? (current + 1) % count : (current + count - 1) % count;
    }
    // Tries each place once, the current one last. With 4 places and the current one at 1, forward
    // tries 2, 3, 0, 1 and backward 0, 3, 2, 1. If the current place is the only one held, the
    // camera returns to it.
    for (std::size_t k = 0; k < count; ++k)
    {
        const std::size_t i = forward ? (start + k) % count : (start + count - k) % count;
        VLLogPlaceOfPower* pPlace = places[i];
        // The occupier and the local race are read only after the tests that they exist.
        if (pPlace->isOccupied() && world.hasLocalRace() &&
            static_cast<std::int32_t>(pPlace->occupier()->race()) == world.localRace())
        {
            impl.pCurrentPlaceOfPower = pPlace;
            jumpTo(pPlace->position());
            return;
        }
    }
    // No place is held, so the next search starts from the first entry again.
    impl.pCurrentPlaceOfPower = nullptr;
}
} // namespace

void VLGuiActorResource::centreOnPreviousSelected()
{
    centreOnStep(*pImpl_, false);
}

void VLGuiActorResource::centreOnNextSelected()
{
    centreOnStep(*pImpl_, true);
}

void VLGuiActorResource::previousPlaceOfPower()
{
    placeOfPowerStep(*pImpl_, false);
}

void VLGuiActorResource::nextPlaceOfPower()
{
    placeOfPowerStep(*pImpl_, true);
}

// Stops any following of an actor, also of one that is not selected; otherwise the first of the
// set is followed. With nothing selected and nobody followed it does nothing.
void VLGuiActorResource::toggleFollow()
{
    if (cameras().isFollowingActor())
        cameras().stopFollowing();
    else if (!pImpl_->selection.empty())
        cameras().follow(pImpl_->selection.begin()->second);
}

void VLGuiActorResource::stopSelection()
{
    for (VLLogActor* pActor : selectedActors())
        pActor->cancelOrders();
}

// Works on the copy from selectedActors(), so an actor may leave the set during the damage without
// upsetting the loop. A maximum of 100 gives 11 points; the added 1 keeps the damage above 0 for
// small maxima.
void VLGuiActorResource::hurtSelection()
{
    for (VLLogActor* pActor : selectedActors())
        pActor->takeDamage(pActor->maxHitPoints() / 10 + 1, pActor->race(), false);
}

void VLGuiActorResource::addExperienceToSelection()
{
    for (VLLogActor* pActor : selectedActors())
        pActor->addExperiencePoints(EXPERIENCE_STEP);
}

void VLGuiActorResource::refillWizardMana()
{
    if (VLLogWizard* pWizard = diagnosticWizard())
        pWizard->changeMana(float(pWizard->maxMana()));
}

// Does nothing while a network session is open, as diagnosticWizard() then returns null;
// refillWizardMana() is bound in the same way.
void VLGuiActorResource::restoreWizardHealth()
{
    if (VLLogWizard* pWizard = diagnosticWizard())
        pWizard->setHitPoints(pWizard->maxHitPoints());
}

void VLGuiActorResource::refreshSelectedPortmanteaus()
{
    for (VLLogActor* pActor : selectedActors())
        if (pActor->isWizard())
            if (auto* pWizard = dynamic_cast<VLLogWizard*>(pActor))
                pWizard->refreshPortmanteau();
}

// Only adds, without a limit, because the number of animations depends on the actor selected
// later. playAnimation() and printSelection() do the wrapping: stepping from 4 to 5 with 5
// animations plays number 0.
void VLGuiActorResource::stepAnimation(std::int32_t n)
{
    pImpl_->animationIndex += n;
}

void VLGuiActorResource::playAnimation()
{
    VLGuiActorResourceImpl& impl = *pImpl_;
    // Needs exactly one selected actor; an examined one is not enough.
    if (impl.selection.size() != 1)
        return;
    VLLogActor& actor = *impl.selection.begin()->second;
    const W4dAnimationTable* pTable = animationsOf(actor);
    if (!pTable)
        return;
    // The wrapped index is stored, so the next step counts from the animation actually played.
    impl.animationIndex = wrappedIndex(impl.animationIndex, pTable->size());
    pTable->animation(std::size_t(impl.animationIndex))
        ->play(actor.pEntity(), W4dManager::instance().time(), 1, 0);
}

void VLGuiActorResource::printSelection(std::ostream& out) const
{
    const VLGuiActorResourceImpl& impl = *pImpl_;
    out << "Selected Actors: " << impl.selection.size() << '\n';
    // With several actors selected the examined pointer is null, so only the count is printed. The
    // actor's details appear for a single selected or an examined one.
    const VLLogActor* pShown = impl.selection.size() == 1 ? impl.selection.begin()->second : impl.pExamined;
    if (!pShown)
        return;
    if (const W4dAnimationTable* pTable = animationsOf(*pShown))
    {
        // Wrapped for display only: the stored index stays as it is until playAnimation() runs.
        const std::int32_t index = wrappedIndex(impl.animationIndex, pTable->size());
        out << "Animations available: " << pTable->size()
            << "; Current animation: " << pTable->animation(std::size_t(index))->name()
            << "; A to cycle, Z to play.\n";
    }
    out << *pShown;
}

std::ostream& operator<<(std::ostream& out, const VLGuiActorResource& resource)
{
    const VLGuiActorResourceImpl& impl = *resource.pImpl_;
    baseWriteDebugStart(out, "VLGuiActorResource", &resource);
    out << "selected " << impl.selection.size() << " examined " << static_cast<const void*>(impl.pExamined)
        << " animation index " << impl.animationIndex << std::endl;
    baseWriteDebugEnd(out, "VLGuiActorResource", &resource);
    return out;
}
