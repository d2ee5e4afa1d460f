/*
 * Lets the player select actors by dragging a rectangle over the battle view. begin() fixes a
 * point in the world and takes over input, update() turns a long enough pull into a drag and keeps
 * the marked actors in step with the rectangle, and processKeyEvent() finishes or cancels. The
 * actors in inside_ carry this object as an observer, so whatever leaves that list through this
 * code is also detached. The rectangle itself is not stored: drawing and collecting both work it
 * out again from the start point and the pointer.
 */
#include "game/screens/ingame/rubberband.hpp"

#include "game/screens/ingame/actorresource.hpp"
#include "game/screens/ingame/impl/actorresourceimpl.hpp"
#include "game/screens/ingame/ingamecommandgroup.hpp"
#include "game/screens/ingame/ingamescaffold.hpp"

#include "game/screens/core/scaffoldroot.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/scenario/scenario.hpp"

#include "base/debugprint.hpp"
#include "devices/keyboard.hpp"
#include "gui/cursor.hpp"
#include "gui/inputeventmanager.hpp"
#include "gui/manager.hpp"
#include "gui/translator.hpp"
#include "gui/translatormanager.hpp"
#include "maths/line3d.hpp"
#include "maths/transform2d.hpp"
#include "maths/transform3d.hpp"
#include "maths/vec3.hpp"
#include "render/2ddevicelock.hpp"
#include "render/2dlineset.hpp"
#include "render/camera.hpp"
#include "render/colour.hpp"
#include "render/material.hpp"
#include "render/uvunitytransform.hpp"
#include "render/viewportstate.hpp"
#include "terrain/levelingame.hpp"
#include "world/camera.hpp"
#include "world/entity.hpp"

#include <algorithm>
#include <cmath>
#include <ostream>

namespace
{
// Ids that processKeyEvent() compares with the translator's result. Both END ids take the same
// path there; whether the old selection survives depends on adding_, not on which of the two
// arrives.
constexpr std::int32_t END_COMMAND = 3;
constexpr std::int32_t END_ADDING_COMMAND = 5;
constexpr std::int32_t ESCAPE_COMMAND = 22;
// The limit itself still counts as a click: an offset of (6, 8) has length 10 and stays PRESSED,
// while (6, 9), about 10.8, starts the drag.
constexpr float DRAG_DISTANCE = 10.0f;
constexpr float RAY_LENGTH = 500000.0f;
constexpr double LINE_DEPTH = 0.5;

bool holds(const ctl_pvector<VLLogActor>& actors, const VLLogActor* pActor)
{
    return std::find(actors.begin(), actors.end(), pActor) != actors.end();
}

// Built at the first call and then shared, so no material is made during static initialisation.
const RenMaterial& greenMaterial()
{
    static const RenMaterial material(RenColour(0.0f, 1.0f, 0.0f, 1.0f));
    return material;
}

const RenUVTransform& unityTransform()
{
    static const RenUVUnityTransform transform;
    return transform;
}
} // namespace

// The scaffold must outlive the band: the destructor still reaches the command group through it.
VLGuiRubberBand::VLGuiRubberBand(VLGuiIngameScaffold& scaffold, LevelInGame* pLevel)
    : pScaffold_(&scaffold), pLevel_(pLevel), startPoint_(0, 0, 0)
{
    inside_.reserve(64);
    group().setRubberBand(this);
}

// Cancelled rather than only ended: the actors outlive the band, and none may keep its mark or
// keep it as an observer.
VLGuiRubberBand::~VLGuiRubberBand()
{
    cancel();
    group().clearRubberBand(this);
}

VLGuiIngameCommandGroup& VLGuiRubberBand::group() const
{
    return pScaffold_->commandGroup();
}

VLGuiActorResource& VLGuiRubberBand::resource() const
{
    return group().actorResource();
}

W4dScene& VLGuiRubberBand::headsUpScene() const
{
    return *pScaffold_->root().scene();
}

// Without an input manager or a cursor the result is (0, 0), which callers cannot tell from a real
// position.
MexPoint2d VLGuiRubberBand::pointer() const
{
    const GuiInputEventManager* pInput = GuiManager::instance().inputEventManager();
    if (!pInput || !pInput->cursor())
        return MexPoint2d(0, 0);
    const GuiCursor::Position& position = pInput->cursor()->position();
    return MexPoint2d(position.x, position.y);
}

MexPoint2d VLGuiRubberBand::startOnScreen() const
{
    const W4dScene& scene = pScaffold_->viewport();
    const W4dCamera* pCamera = scene.pCamera();
    if (!pCamera)
        return MexPoint2d(0, 0);
    // A copy, because transformInverse() works in place and startPoint_ has to stay in world
    // coordinates.
    MexPoint3d inCamera = startPoint_;
    pCamera->globalTransform().transformInverse(inCamera);
    const RenViewportState& state = scene.viewportState();
    return pCamera->pRenCamera().project(inCamera, RenRect{float(state.viewportX()), float(state.viewportY()),
                                                           float(state.viewportWidth()), float(state.viewportHeight())});
}

// Along the ray from the battle camera through the pointer: the terrain where the ray meets it,
// else the ray's far end.
MexPoint3d VLGuiRubberBand::pointUnderPointer() const
{
    const W4dScene& scene = pScaffold_->viewport();
    const W4dCamera* pCamera = scene.pCamera();
    if (!pCamera)
        return MexPoint3d(0, 0, 0);
    // The projected point is used in camera space, where the camera is the origin, so its
    // coordinates double as the direction of the ray.
    MexPoint3d near;
    scene.projectThroughCamera(near, pointer(), 0.0);
    MexVec3 direction(near.x(), near.y(), near.z());
    direction.normalise();
    MexPoint3d far(direction.x() * RAY_LENGTH, direction.y() * RAY_LENGTH, direction.z() * RAY_LENGTH);
    const MexTransform3d& global = pCamera->globalTransform();
    // Until this step the far end is in camera space; the terrain test needs both ends in world
    // space.
    global.transform(far);
    const MexLine3d ray(global.position(), far);
    float distance = 0.0f;
    if (!pLevel_ || !pLevel_->intersectsTerrain(ray, &distance))
        return far;
    MexPoint3d hit;
    ray.pointAtDistance(distance, hit);
    return hit;
}

// The living actors, not already selected, whose entities the battle camera sees through the
// rectangle between the start point's screen position and the pointer.
ctl_pvector<VLLogActor> VLGuiRubberBand::collectInside() const
{
    ctl_pvector<VLLogActor> found;
    const MexPoint2d start = startOnScreen();
    const MexPoint2d end = pointer();
    const MexPoint2d low(std::min(start.x(), end.x()), std::min(start.y(), end.y()));
    const MexPoint2d high(std::max(start.x(), end.x()), std::max(start.y(), end.y()));
    // A rectangle thinner than one unit either way collects nothing, so a perfectly level drag of
    // 200 by 0 selects no one.
    if (high.x() - low.x() < 1.0f || high.y() - low.y() < 1.0f)
        return found;
    const VLLogScenario& scenario = VLLogScenario::instance();
    for (const W4dEntity* pEntity : vlGuiEntitiesInside(pScaffold_->viewport(), low, high))
    {
        // The entity's client data is read as an actor id; entities whose id the scenario does not
        // know are skipped.
        const std::uint32_t id = pEntity->clientData();
        if (!scenario.hasActor(id))
            continue;
        VLLogActor& actor = scenario.actor(id);
        // Leaving out permanently selected actors keeps update() from giving them the temporary
        // mark. The search in found keeps an actor single even if several entities carry its id.
        if (!actor.isDead() && actor.selectionState() != VLLogSelection::PERMANENT_SELECTED && !holds(found, &actor))
            found.push_back(&actor);
    }
    return found;
}

void VLGuiRubberBand::releaseInside()
{
    for (VLLogActor* pActor : inside_)
    {
        if (vlGuiAcceptsSelectionState(*pActor, VLLogSelection::NOT_SELECTED))
            pActor->setSelectionState(VLLogSelection::NOT_SELECTED);
        // Detached even when the actor refused the state change, since update() attaches without
        // regard to the mark.
        pActor->detach(this);
    }
    inside_.clear();
}

void VLGuiRubberBand::begin(bool adding)
{
    // A band left dragging (its release had keys that end nothing) would otherwise stay drawn
    // with hover tracking off.
    if (state_ != IDLE)
        cancel();
    // Must follow cancel(), whose end() clears the drag handler and would undo this registration.
    group().setDragHandler(this);
    startPoint_ = pointUnderPointer();
    state_ = PRESSED;
    releaseInside();
    adding_ = adding;
}

void VLGuiRubberBand::cancel()
{
    // The marks go before end(), which resets the state tested here and does not touch inside_.
    if (state_ == DRAGGING)
        releaseInside();
    if (state_ != IDLE)
        end();
}

void VLGuiRubberBand::end()
{
    // Only a drag has added the scene object and switched hover tracking off; a band that was
    // merely pressed has neither to undo.
    if (state_ == DRAGGING)
    {
        headsUpScene().removeExtraObject(this);
        group().enableCursorTracking();
    }
    group().clearDragHandler();
    state_ = IDLE;
}

void VLGuiRubberBand::finishDrag()
{
    // Temporary marks and observers go first, then the actors are collected afresh, so the result
    // follows the pointer at the release and not the last frame's list.
    releaseInside();
    const ctl_pvector<VLLogActor> collected = collectInside();
    VLGuiActorResource& selection = resource();
    // The count is taken before foreign actors are filtered: one own and one foreign actor make
    // two, so the foreign one is dropped rather than examined.
    if (collected.size() == 1 && selection.isSelectable(*collected.front()))
    {
        VLLogActor& actor = *collected.front();
        if (VLGuiActorResource::isForeignActor(actor))
            selection.examine(actor);
        else
            selection.select(actor);
        return;
    }
    for (VLLogActor* pActor : collected)
        if (selection.isSelectable(*pActor) && !VLGuiActorResource::isForeignActor(*pActor))
            selection.select(*pActor);
}

bool VLGuiRubberBand::processKeyEvent(const DevKeyEvent& event)
{
    if (!translatorLookedUp_)
    {
        pTranslator_ = GuiTranslatorManager::instance().translator("GlobalCommands");
        // Set even when the lookup found nothing, so a missing translator is not searched for at
        // every key.
        translatorLookedUp_ = true;
    }
    std::int32_t id = 0;
    if (!pTranslator_ || !pTranslator_->translate(event, &id))
        return false;
    if (id == END_COMMAND || id == END_ADDING_COMMAND)
    {
        // Read before end(), which sets the state back to IDLE.
        const bool dragging = state_ == DRAGGING;
        if (dragging)
            finishDrag();
        end();
        return dragging;
    }
    if (id == ESCAPE_COMMAND)
        cancel();
    return false;
}

void VLGuiRubberBand::update()
{
    if (state_ == PRESSED)
    {
        // The start is projected again here, so a camera moving under a still pointer can also
        // begin the drag.
        const MexPoint2d start = startOnScreen();
        const MexPoint2d at = pointer();
        if (std::hypot(at.x() - start.x(), at.y() - start.y()) <= DRAG_DISTANCE)
            return;
        state_ = DRAGGING;
        headsUpScene().addExtraObject(this);
        group().disableCursorTracking();
        // Comes before collectInside() below, which would leave out actors that are still
        // permanently selected.
        if (!adding_)
            resource().clearSelection();
    }
    if (state_ != DRAGGING)
        return;
    // Letting go of Shift during the drag turns adding into replacing. Pressing it again does not
    // turn it back, as adding_ is only set in begin().
    if (adding_ && !DevKeyboard::instance().shiftPressed())
    {
        resource().clearSelection();
        adding_ = false;
    }
    // The old and new lists are compared in both directions: actors that left are unmarked and
    // detached, newcomers are attached.
    const ctl_pvector<VLLogActor> now = collectInside();
    for (VLLogActor* pActor : inside_)
        if (!holds(now, pActor))
        {
            if (vlGuiAcceptsSelectionState(*pActor, VLLogSelection::NOT_SELECTED))
                pActor->setSelectionState(VLLogSelection::NOT_SELECTED);
            pActor->detach(this);
        }
    for (VLLogActor* pActor : now)
    {
        if (vlGuiAcceptsSelectionState(*pActor, VLLogSelection::TEMPORARY_SELECTED))
            pActor->setSelectionState(VLLogSelection::TEMPORARY_SELECTED);
        // One attach for each stay in the rectangle, to match the single detach at its end. The
        // mark above is renewed every frame.
        if (!holds(inside_, pActor))
            pActor->attach(this);
    }
    // Replaced last, because both loops need the previous frame's list.
    inside_ = now;
}

// Four one-pixel green edges, top, right, bottom and left from the corner of least x and y, in
// the heads-up viewport's view-window units.
void VLGuiRubberBand::render()
{
    const RenViewportState& state = headsUpScene().viewportState();
    const MexPoint2d start = startOnScreen();
    const MexPoint2d end = pointer();
    const MexPoint2d a = state.pixelToViewport(std::min(start.x(), end.x()), std::min(start.y(), end.y()));
    const MexPoint2d c = state.pixelToViewport(std::max(start.x(), end.x()), std::max(start.y(), end.y()));
    const MexPoint2d b(c.x(), a.y());
    const MexPoint2d d(a.x(), c.y());
    const Ren2dLine edges[4] = {Ren2dLine(a, b), Ren2dLine(b, c), Ren2dLine(c, d), Ren2dLine(d, a)};
    // The line set is kept between frames; later calls only move its four lines.
    if (!pLines_)
    {
        pLines_ = std::make_unique<Ren2dLineSet>(greenMaterial());
        for (std::size_t i = 0; i < 4; ++i)
            pLines_->insertLine(i, edges[i]);
    }
    else
        for (std::size_t i = 0; i < 4; ++i)
            pLines_->setLine(i, edges[i]);
    Ren2dDeviceLock lock;
    pLines_->render(MexTransform2d(), LINE_DEPTH, 1.0, &unityTransform());
}

bool VLGuiRubberBand::beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t)
{
    if (event != 0)
        return true;
    // Compared as W4dSubject pointers, since a base class part may lie at another address than the
    // whole actor. Erasing the entry keeps later loops from touching an actor that has gone.
    const auto it = std::find_if(inside_.begin(), inside_.end(),
                                 [pSubject](VLLogActor* pActor) { return static_cast<W4dSubject*>(pActor) == pSubject; });
    if (it != inside_.end())
        inside_.erase(it);
    return false;
}

std::ostream& operator<<(std::ostream& out, const VLGuiRubberBand& band)
{
    baseWriteDebugStart(out, "VLGuiRubberBand", &band);
    baseWriteDebugEnd(out, "VLGuiRubberBand", &band);
    return out;
}
