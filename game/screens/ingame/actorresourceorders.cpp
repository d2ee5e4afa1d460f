// The actor resource's answer to a click: the cursor mode over a point, a hand-held object, a
// corpse or an actor, and the orders a right click gives there.

#include "game/screens/ingame/actorresource.hpp"
#include "game/screens/ingame/cursormode.hpp"
#include "game/screens/ingame/impl/actorresourceimpl.hpp"
#include "game/screens/ingame/ioperationsminister.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/corpse.hpp"
#include "game/logic/actors/handheldobject.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/orders/aihelper.hpp"
#include "game/logic/orders/attackoperation.hpp"
#include "game/logic/orders/followoperation.hpp"
#include "game/logic/orders/movetooperation.hpp"
#include "game/logic/orders/pickupobjectoperation.hpp"
#include "game/logic/orders/useoperation.hpp"
#include "game/logic/scenario/enumerations.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/services/network.hpp"

#include "game/data/classdata.hpp"
#include "devices/keyboard.hpp"
#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "navigation/freepositionfinder.hpp"
#include "navigation/group.hpp"
#include "navigation/groupplanner.hpp"
#include "navigation/manager.hpp"
#include "navigation/mobileactor.hpp"
#include "navigation/terrain.hpp"
#include "world/entity.hpp"

#include <vector>

namespace
{
// Scan codes of the order keys.
constexpr std::int32_t KEY_A = 30;
constexpr std::int32_t KEY_F = 33;
constexpr std::int32_t KEY_M = 50;

// The voice messages of VLLogMobileActor::playVMail.
constexpr std::int32_t TASK_MESSAGE = 1;
constexpr std::int32_t ATTACK_MESSAGE = 2;

// The room a move destination needs: a walker's radius, any obstacle, headroom of 3.
constexpr float MOVE_RADIUS = 0.3f;
constexpr float MOVE_CLEARANCE = 3.0f;

// Read at the moment of the call, so the cursor changes as soon as an order key goes down or up,
// without any stored key state.
bool held(std::int32_t key)
{
    return DevKeyboard::instance().keyPressed(key);
}

// The orders below read this once, before their loop, so every actor reached by one click gets the
// same mode even if Shift changes meanwhile.
std::int32_t queueMode()
{
    return DevKeyboard::instance().shiftPressed() ? 1 : 0;
}

// Silent for an actor that is not mobile or cannot play a message now; the order itself does not
// depend on it.
void speak(VLLogActor& actor, std::int32_t message)
{
    if (VLLogMobileActor* pMobile = vlGuiMobile(actor); pMobile && pMobile->canPlayVMail())
        pMobile->playVMail(message);
}

// The set as it is when an order starts: orders do not change it, but the actors they reach may.
std::vector<VLLogActor*> snapshot(const std::map<std::uint32_t, VLLogActor*>& selection)
{
    // The loops walk this copy because removing an actor from the map during a loop would
    // invalidate the map's iterator. The copy keeps the map's order of ascending id.
    std::vector<VLLogActor*> actors;
    actors.reserve(selection.size());
    for (const auto& entry : selection)
        actors.push_back(entry.second);
    return actors;
}

// False for an actor that is not mobile, so a true result also means that vlGuiMobile gives a
// non-null pointer; pickUp relies on this.
bool canHandleObjects(const VLLogActor& actor)
{
    const VLLogMobileActor* pMobile = vlGuiMobile(actor);
    return pMobile && pMobile->physicalData().canHandleObjects();
}
} // namespace

bool vlGuiIsOrderable(const VLLogActor& actor)
{
    return VLLogNetwork::instance().isLocalRace(static_cast<int>(actor.race()));
}

// Takes a const actor and returns a mutable one, so that the const cursor queries and the orders
// can share it. The result is null when the actor is not mobile or the cast fails, and callers
// must test it.
VLLogMobileActor* vlGuiMobile(const VLLogActor& actor)
{
    return actor.isMobile() ? dynamic_cast<VLLogMobileActor*>(const_cast<VLLogActor*>(&actor)) : nullptr;
}

// True as soon as one actor of the set could attack. It only reads, because the cursor query runs
// it as well as the click.
bool VLGuiActorResourceImpl::canAttack(const VLLogActor& target) const
{
    if (held(KEY_F) || held(KEY_M) || selection.empty() || target.isImmuneNow())
        return false;
    VLLogScenario& scenario = VLLogScenario::instance();
    // A lone actor is judged by its own race, a larger set by the local race. With one actor of
    // race 3 selected while the local race is 1, the disposition asked for is that of 3 towards
    // the target; with two selected it is that of 1.
    const std::int32_t race = selection.size() == 1 ? static_cast<std::int32_t>(selection.begin()->second->race())
                                                    : scenario.localRace();
    // Holding A lifts only the disposition test; an immune target has already been refused above.
    if (scenario.disposition(race, static_cast<std::int32_t>(target.race())) != Disposition::ENEMY && !held(KEY_A))
        return false;
    // The map's key is compared with the target's clientData, so an actor cannot count as its own
    // attacker when it is the only one selected.
    for (const auto& [id, pActor] : selection)
        if (pActor->hasWeapons() && !pActor->hasActorCallbacks() && id != target.clientData() &&
            vlGuiIsOrderable(*pActor))
            return true;
    return false;
}

bool VLGuiActorResourceImpl::canUse(const VLLogActor& target) const
{
    // F and M each rule out use, which leaves the click to the follow or move tests that come
    // later.
    if (held(KEY_F) || held(KEY_M) || !vlGuiIsUsable(target))
        return false;
    // Only the local player's wizard can use things, so a set without it never offers use,
    // whatever else it holds.
    for (const auto& entry : selection)
        if (entry.second->isLocalPlayerWizard() && vlGuiIsOrderable(*entry.second))
            return true;
    return false;
}

bool VLGuiActorResourceImpl::canFollow(const VLLogActor& target) const
{
    // F is not tested here: it switches off the other orders and leaves this one. With F and M
    // both held, attack, use, follow and move all fail.
    if (held(KEY_M) || selection.empty() || !target.isMobile())
        return false;
    // The target may itself be in the set; it is skipped, so at least one other mobile actor is
    // needed.
    for (const auto& entry : selection)
        if (entry.second != &target && entry.second->isMobile() && vlGuiIsOrderable(*entry.second))
            return true;
    return false;
}

bool VLGuiActorResourceImpl::canPickUp(const VLLogHandHeldObject& object) const
{
    if (held(KEY_F) || held(KEY_M))
        return false;
    // The object is asked about each actor in turn, so one actor that may take it is enough even
    // when the others may not.
    for (const auto& entry : selection)
        if (vlGuiIsOrderable(*entry.second) && canHandleObjects(*entry.second) &&
            object.canBePickedUpBy(*entry.second))
            return true;
    return false;
}

bool VLGuiActorResourceImpl::canMoveTo(const MexPoint3d& point) const
{
    if (held(KEY_F))
        return false;
    // An empty set leaves this false, and so does one without a mobile actor that can be ordered;
    // the space test after the loop is then not run.
    bool mover = false;
    for (const auto& entry : selection)
        if (entry.second->isMobile() && vlGuiIsOrderable(*entry.second))
        {
            mover = true;
            break;
        }
    return mover && VLLogAIHelper::isSpaceFree(MOVE_RADIUS, 0, MOVE_CLEARANCE, point);
}

void VLGuiActorResourceImpl::attack(VLLogActor& target)
{
    const std::int32_t mode = queueMode();
    for (VLLogActor* pActor : snapshot(selection))
    {
        // An actor with callbacks, the target itself and an actor of a race not driven here are
        // passed over, while the rest of the set still gets the order.
        if (pActor->hasActorCallbacks() || pActor->clientData() == target.clientData() || !vlGuiIsOrderable(*pActor))
            continue;
        VLGuiIOperationsMinister::giveOrder(*pActor, new VLLogAttackOperation(pActor, &target, 0), mode);
        speak(*pActor, ATTACK_MESSAGE);
    }
}

void VLGuiActorResourceImpl::use(VLLogActor& target)
{
    const std::int32_t mode = queueMode();
    for (VLLogActor* pActor : snapshot(selection))
    {
        if (!pActor->isLocalPlayerWizard() || !vlGuiIsOrderable(*pActor))
            continue;
        VLLogMobileActor* pWizard = vlGuiMobile(*pActor);
        if (!pWizard)
            continue;
        VLGuiIOperationsMinister::giveOrder(*pActor, new VLLogOperationUse(pWizard, &target), mode);
        speak(*pActor, TASK_MESSAGE);
    }
}

void VLGuiActorResourceImpl::follow(VLLogActor& target)
{
    const std::int32_t mode = queueMode();
    for (VLLogActor* pActor : snapshot(selection))
    {
        if (pActor == &target || !pActor->isMobile() || !vlGuiIsOrderable(*pActor))
            continue;
        VLGuiIOperationsMinister::giveOrder(*pActor, new VLLogFollowOperation(pActor, &target, false), mode);
        speak(*pActor, TASK_MESSAGE);
    }
}

void VLGuiActorResourceImpl::pickUp(VLLogHandHeldObject& object)
{
    const std::int32_t mode = queueMode();
    for (VLLogActor* pActor : snapshot(selection))
    {
        // The same three tests as in canPickUp, repeated for each actor because that query only
        // proves that one of them passes. Every actor that passes is sent for the same object.
        if (!vlGuiIsOrderable(*pActor) || !canHandleObjects(*pActor) || !object.canBePickedUpBy(*pActor))
            continue;
        VLGuiIOperationsMinister::giveOrder(*pActor, new VLLogPickUpObjectOperation(vlGuiMobile(*pActor), &object),
                                            mode);
        speak(*pActor, TASK_MESSAGE);
    }
}

void VLGuiActorResourceImpl::moveTo(const MexPoint3d& point)
{
    VLLogScenario& scenario = VLLogScenario::instance();
    // Both branches below need the navigation manager, so without one the click gives no order.
    if (selection.empty() || !scenario.hasNavigation())
        return;
    const std::int32_t mode = queueMode();
    NavManager& navigation = scenario.navigation();
    const MexPoint2d target(point.x(), point.y());
    if (selection.size() == 1)
    {
        VLLogActor& actor = *selection.begin()->second;
        VLLogMobileActor* pMobile = vlGuiMobile(actor);
        if (!pMobile || !vlGuiIsOrderable(actor))
            return;
        // The clicked point stands unless the finder returns a free place. In that case x and y
        // come from the finder and the height from the terrain there, not from the click.
        MexPoint3d destination = point;
        const NavFreePositionFinder finder(navigation);
        MexPoint2d found;
        if (finder.findFor(target, pMobile->navActor(), NavFreePositionFinder::IGNORE_ACTORS,
                           NavFreePositionFinder::FLYING_ATTRIBUTES, found))
            destination = MexPoint3d(found.x(), found.y(), navigation.terrain().height(found.x(), found.y()));
        VLGuiIOperationsMinister::giveOrder(actor, new VLLogMoveToOperation(pMobile, destination, false, -1.0f), mode);
        speak(actor, TASK_MESSAGE);
        return;
    }

    // A group move: one destination for each mover from the formation planner, in its order.
    NavGroupHandle group(navigation, selection.size());
    for (const auto& entry : selection)
        if (VLLogMobileActor* pMobile = vlGuiMobile(*entry.second); pMobile && vlGuiIsOrderable(*entry.second))
            group.add(pMobile->navActor());
    NavFormationPlanner planner(group);
    // The destinations exist only after this call, and the planner works on the group's members,
    // so all of them must be added before it.
    planner.replan(target);
    for (std::size_t i = 0; i < planner.resultCount(); ++i)
    {
        // The planner returns the destination and sets this pointer to the body it belongs to. The
        // two must be used together, since the result order need not be the set's order.
        NavMobileActor* pBody = nullptr;
        const MexPoint3d destination = planner.result(i, pBody);
        // A navigation body leads back to its actor through the entity's id, which is looked up in
        // the scenario; an id that the scenario does not hold is skipped.
        const std::uint32_t id = pBody->entity().clientData();
        if (!scenario.hasActor(id))
            continue;
        VLLogActor& actor = scenario.actor(id);
        VLLogMobileActor* pMobile = vlGuiMobile(actor);
        if (!pMobile)
            continue;
        VLGuiIOperationsMinister::giveOrder(actor, new VLLogMoveToOperation(pMobile, destination, false, -1.0f), mode);
        speak(actor, TASK_MESSAGE);
    }
    // Comes after the loop, when all the results have been read and the move orders given; the
    // group serves only to plan this one move.
    group.dissolve();
}

void VLGuiActorResource::orderToPoint(const MexPoint3d& point)
{
    if (!isEmpty())
        pImpl_->moveTo(point);
}

void VLGuiActorResource::orderOntoHandHeld(VLLogHandHeldObject& object)
{
    // An object that nobody in the set can pick up is treated as a place to walk to, provided
    // canMoveTo accepts its position.
    VLGuiActorResourceImpl& impl = *pImpl_;
    if (impl.canPickUp(object))
        impl.pickUp(object);
    else if (const MexPoint3d position = vlGuiPositionOf(object); impl.canMoveTo(position))
        impl.moveTo(position);
}

void VLGuiActorResource::orderOntoCorpse(VLLogCorpse& corpse)
{
    if (!isEmpty())
        pImpl_->moveTo(vlGuiPositionOf(corpse));
}

void VLGuiActorResource::orderOntoActor(VLLogActor& actor)
{
    // The first test that passes decides for the whole set, and each order then picks its own
    // actors. If the wizard and a soldier are selected and the target can be attacked, use is not
    // tried. Keep this order the same as in cursorForActor, or the cursor will promise a different
    // order from the one given.
    VLGuiActorResourceImpl& impl = *pImpl_;
    if (impl.canAttack(actor))
        impl.attack(actor);
    else if (impl.canUse(actor))
        impl.use(actor);
    else if (impl.canFollow(actor))
        impl.follow(actor);
    else if (const MexPoint3d position = vlGuiPositionOf(actor); impl.canMoveTo(position))
        impl.moveTo(position);
}

std::int32_t VLGuiActorResource::defaultCursor() const
{
    return DEFAULT_CURSOR;
}

std::int32_t VLGuiActorResource::cursorForPoint(const MexPoint3d& point) const
{
    // Bare ground that cannot be reached shows INVALID_MOVE, whereas the queries over objects and
    // corpses fall back to DEFAULT_CURSOR.
    return pImpl_->canMoveTo(point) ? MOVE_TO : INVALID_MOVE;
}

std::int32_t VLGuiActorResource::cursorForHandHeld(const VLLogHandHeldObject& object) const
{
    if (pImpl_->canPickUp(object))
        return PICK_UP;
    return pImpl_->canMoveTo(vlGuiPositionOf(object)) ? MOVE_TO : DEFAULT_CURSOR;
}

std::int32_t VLGuiActorResource::cursorForCorpse(const VLLogCorpse& corpse) const
{
    // A corpse has no order of its own here, so moving to it is the only thing offered.
    return pImpl_->canMoveTo(vlGuiPositionOf(corpse)) ? MOVE_TO : DEFAULT_CURSOR;
}

std::int32_t VLGuiActorResource::cursorForActor(const VLLogActor& actor) const
{
    const VLGuiActorResourceImpl& impl = *pImpl_;
    if (impl.canAttack(actor))
        return ATTACK_ACTOR;
    if (impl.canUse(actor))
        return USE_ACTOR;
    if (impl.canFollow(actor))
        return GUARD_ACTOR;
    if (impl.canMoveTo(vlGuiPositionOf(actor)))
        return MOVE_TO;
    // Reached when no order applies, which includes an empty set, since all four tests above then
    // fail. Ctrl changes only which of the two selection cursors is shown.
    if (vlGuiAcceptsSelectionState(actor, VLLogSelection::PERMANENT_SELECTED))
        return DevKeyboard::instance().ctrlPressed() ? SELECT_GROUP : SELECT_ACTOR;
    return DEFAULT_CURSOR;
}
