/*
 * Puts one dialog on the screen: builds its root, pointer model and navigator around a command
 * group, then pushes itself on the scaffold stack, which activates it at once. While it is active,
 * update moves the pointer model to the mouse and, if the scaffold drives the world clock, sets
 * the world time. The hide count, the pausable timer and the active flag in the implementation
 * object tie these steps together. The stack must call activate and deactivate in turn, since each
 * changes the hide count by one. Destruction leaves the stack first, while all parts still exist.
 */
#include "game/screens/core/dialogscaffold.hpp"

#include "game/screens/core/deferreddeletion.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/dialogscaffoldstack.hpp"
#include "game/screens/core/guicursor.hpp"
#include "game/screens/core/guimanager.hpp"
#include "game/screens/core/scaffoldroot.hpp"

#include "base/debugprint.hpp"
#include "base/usererror.hpp"
#include "containers/countedptr.hpp"
#include "gui/autotabnavigator.hpp"
#include "gui/cursor.hpp"
#include "gui/inputeventmanager.hpp"
#include "gui/manager.hpp"
#include "gui/w4dcommandgroup.hpp"
#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "maths/transform2d.hpp"
#include "maths/transform3d.hpp"
#include "render/scale.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "simulation/timesources.hpp"
#include "world/entityrepository.hpp"
#include "world/manager.hpp"
#include "world/soundmanager.hpp"

#include <ostream>

namespace
{
constexpr const char* CURSOR_TAG = "Cursor";

// May be null, so each caller here tests the result before using it.
GuiInputEventManager* inputEventManager()
{
    return GuiManager::instance().inputEventManager();
}

// The copy of the "Cursor" item's model under the root entity, hidden; null (with a warning naming
// the dialog) when the item or its model is missing.
VLGuiCursor* makeCursor(const VLGuiDialogData& dialog, const VLGuiScaffoldRoot& root)
{
    BaseUserError& errors = BaseUserError::instance();
    if (!dialog.hasItem(CURSOR_TAG))
    {
        errors.setErrorType(BaseUserError::WARNING);
        errors.stream() << "The dialog '" << dialog.name() << "' has no item '" << CURSOR_TAG
                        << "': its scaffold shows no pointer" << std::endl;
        return nullptr;
    }
    const VLGuiDialogItemData& item = dialog.itemData(CURSOR_TAG);
    CtlCountedPtr<W4dEntity> prototype;
    W4dEntityRepository::instance().prototypeEntity(&prototype, item.model());
    if (!prototype.isSet())
    {
        errors.setErrorType(BaseUserError::WARNING);
        errors.stream() << "The dialog '" << dialog.name() << "' item '" << CURSOR_TAG << "' names the model '"
                        << item.model() << "', which the model repository does not know: its scaffold shows no pointer"
                        << std::endl;
        return nullptr;
    }
    // No code here deletes the pointer model: it hangs under the root entity and goes with it.
    auto* pCursor = new VLGuiCursor(*prototype, root.rootEntity());
    pCursor->scale(root.itemScale(item.scale()), true);
    // Hidden to agree with the scaffold's hide count, which starts at 1; the first unhide shows
    // it.
    pCursor->visible(false);
    return pCursor;
}
} // namespace

void vlGuiSetWorldTime(double time)
{
    // The sound manager is optional and is asked for only when there is one.
    if (W4dSoundManager::exists())
        W4dSoundManager::instance().update();
    W4dManager::instance().setTime(time);
}

// The state of one scaffold. The command group is owned although it is a plain pointer, because it
// goes to the deferred deletion and is not deleted on the spot. The navigator goes with the group,
// the pointer model with the root.
class VLGuiDialogScaffoldImpl
{
public:
    VLGuiDialogScaffoldImpl(const VLGuiDialogData& dialog, GuiW4dCommandGroup* pGroup, bool drivesWorldClock)
        : name(dialog.name()), timer(&physRealTimeSource()), drivesWorldClock(drivesWorldClock),
          pCommandGroup(pGroup)
    {
    }

    // The timer's reading counted from its start: started at 100 and now reading 112.5, it gives
    // 12.5 seconds.
    double clockTime() const { return timer.time() - timer.startTime(); }

    string name;
    std::unique_ptr<VLGuiScaffoldRoot> pRoot;
    PhysTimer timer;
    bool drivesWorldClock;
    GuiW4dCommandGroup* pCommandGroup;
    GuiAutoTabNavigator* pNavigator = nullptr;
    VLGuiCursor* pCursor = nullptr;
    float cursorDepth = 0.0f;
    // Activation takes this to 0 and the pointer shows. If a screen then hides it (1) and another
    // scaffold covers this one (2), the next activation only gets back to 1, and the pointer stays
    // hidden until the screen's own unhide.
    int hideCount = 1;
    bool active = false;
};

VLGuiDialogScaffold::VLGuiDialogScaffold(const VLGuiDialogData& dialog, GuiW4dCommandGroup* pCommandGroup,
                                         bool drivesWorldClock)
    : pImpl_(std::make_unique<VLGuiDialogScaffoldImpl>(dialog, pCommandGroup, drivesWorldClock))
{
    VLGuiDialogScaffoldImpl& impl = *pImpl_;
    // Done before the root is made, so that the scene is built with the world already at this
    // scaffold's time.
    if (impl.drivesWorldClock)
        vlGuiSetWorldTime(impl.clockTime());

    impl.pRoot = std::make_unique<VLGuiScaffoldRoot>(dialog);
    impl.pCursor = makeCursor(dialog, *impl.pRoot);
    // The dialog data is not kept, so the depth that placeCursor needs is copied here. A pointer
    // model exists only when the dialog has the item, so the item is there to ask.
    if (impl.pCursor)
        impl.cursorDepth = dialog.itemData(CURSOR_TAG).depth();

    impl.pCommandGroup->addScene(impl.pRoot->scene());
    impl.pNavigator = new GuiAutoTabNavigator(impl.pCommandGroup);
    impl.pCommandGroup->setFocusedKeyHandler(impl.pNavigator);

    // The push deactivates the scaffold below and calls activate on this one, which uses the
    // group, the timer and the pointer model. All of them must be in place by now.
    VLGuiDialogScaffoldStack::instance().push(this);

    // Has to follow the push, because placeCursor does nothing while the pointer is hidden. It
    // puts the model under the mouse before the first update.
    placeCursor();
    updateWorldClock();
}

VLGuiDialogScaffold::VLGuiDialogScaffold(const VLGuiDialogData& dialog, bool drivesWorldClock)
    : VLGuiDialogScaffold(dialog, new GuiW4dCommandGroup(), drivesWorldClock)
{
}

VLGuiDialogScaffold::~VLGuiDialogScaffold()
{
    VLGuiDialogScaffoldImpl& impl = *pImpl_;
    // Comes first because, for the top scaffold, it calls deactivate, which still needs the group,
    // the timer and the pointer model.
    VLGuiDialogScaffoldStack::instance().remove(this);
    impl.pRoot->hide();
    impl.pRoot->releaseTextureGroups();
    // Newest first: the group (with its key handlers) goes before the root and its entities.
    VLGuiDeferredDeletion::deleteLater(impl.pRoot.release());
    // Handed over after the root, so that newest-first deletion takes it before the root. The
    // release above keeps pRoot from deleting the root as well.
    VLGuiDeferredDeletion::deleteLater(impl.pCommandGroup);
    // A scaffold below that drives the world clock puts its own time back at its next update.
    if (impl.drivesWorldClock)
        vlGuiSetWorldTime(SimManager::instance().simTime().time());
}

GuiW4dCommandGroup& VLGuiDialogScaffold::commandGroup() const
{
    return *pImpl_->pCommandGroup;
}

GuiAutoTabNavigator& VLGuiDialogScaffold::navigator() const
{
    return *pImpl_->pNavigator;
}

VLGuiScaffoldRoot& VLGuiDialogScaffold::root() const
{
    return *pImpl_->pRoot;
}

void VLGuiDialogScaffold::update()
{
    // Without this test a scaffold waiting underneath would set the world time against the active
    // one.
    if (!pImpl_->active)
        return;
    placeCursor();
    updateWorldClock();
    VLGuiManager::instance().showDiagnostics();
}

void VLGuiDialogScaffold::placeCursor()
{
    VLGuiDialogScaffoldImpl& impl = *pImpl_;
    const GuiInputEventManager* pManager = inputEventManager();
    if (!impl.pCursor || !impl.pCursor->visible() || !pManager || !pManager->cursor())
        return;
    const GuiCursor::Position& pointer = pManager->cursor()->position();
    // The mouse position goes from screen to dialog point, then with the item's depth to a
    // transform in the root entity's frame. cursorPosition goes the other way.
    const MexPoint2d point = impl.pRoot->screenToScaffold(MexPoint2d(pointer.x, pointer.y));
    impl.pCursor->localTransform(impl.pRoot->itemTransform(MexTransform2d(point), impl.cursorDepth));
}

void VLGuiDialogScaffold::activate()
{
    VLGuiDialogScaffoldImpl& impl = *pImpl_;
    unhide();
    if (GuiInputEventManager* pManager = inputEventManager();
        pManager && pManager->activeCommandGroup() != impl.pCommandGroup)
        pManager->setActiveCommandGroup(impl.pCommandGroup);
    // A new scaffold's timer has been running since construction; one that comes back from under
    // another was paused by deactivate.
    if (impl.timer.isPaused())
        impl.timer.resume();
    impl.active = true;
}

void VLGuiDialogScaffold::deactivate()
{
    VLGuiDialogScaffoldImpl& impl = *pImpl_;
    // A clock that reads 5 seconds and then waits 30 under another scaffold goes on from 5.
    if (!impl.timer.isPaused())
        impl.timer.pause();
    // Only this scaffold's own group is cleared; if another group has been made active meanwhile,
    // it keeps the input.
    if (GuiInputEventManager* pManager = inputEventManager();
        pManager && pManager->activeCommandGroup() == impl.pCommandGroup)
        pManager->clearActiveCommandGroup();
    hide();
    impl.active = false;
}

bool VLGuiDialogScaffold::isActive() const
{
    return pImpl_->active;
}

void VLGuiDialogScaffold::hide()
{
    VLGuiDialogScaffoldImpl& impl = *pImpl_;
    // Only the step from 0 to 1 hides the pointer; further calls just count.
    if (impl.hideCount++ == 0 && impl.pCursor)
        impl.pCursor->visible(false);
}

void VLGuiDialogScaffold::unhide()
{
    VLGuiDialogScaffoldImpl& impl = *pImpl_;
    // Only the step from 1 to 0 shows the pointer. Each call must answer one hide, since the count
    // has no lower limit.
    if (--impl.hideCount == 0 && impl.pCursor)
        impl.pCursor->visible(true);
}

bool VLGuiDialogScaffold::isCursorVisible() const
{
    return pImpl_->pCursor && pImpl_->pCursor->visible();
}

VLGuiCursor* VLGuiDialogScaffold::cursor() const
{
    return pImpl_->pCursor;
}

void VLGuiDialogScaffold::attachEntity(W4dEntity* pEntity)
{
    VLGuiDialogScaffoldImpl& impl = *pImpl_;
    pEntity->attachTo(impl.pCursor ? static_cast<W4dEntity*>(impl.pCursor) : impl.pRoot->rootEntity());
}

// While the pointer is hidden placeCursor leaves the model alone, so this gives the point where
// the model was last placed, which need not be where the mouse is now.
MexPoint2d VLGuiDialogScaffold::cursorPosition() const
{
    VLGuiDialogScaffoldImpl& impl = *pImpl_;
    // The root's dialog points are of points in its root entity's frame, the pointer model's parent.
    if (impl.pCursor)
        return impl.pRoot->scaffoldPoint(impl.pCursor->localTransform().position());
    // Without a pointer model the mouse is asked directly; when there is no input cursor either,
    // the result is a default point.
    const GuiInputEventManager* pManager = inputEventManager();
    if (!pManager || !pManager->cursor())
        return MexPoint2d();
    const GuiCursor::Position& pointer = pManager->cursor()->position();
    return impl.pRoot->screenToScaffold(MexPoint2d(pointer.x, pointer.y));
}

double VLGuiDialogScaffold::clockTime() const
{
    return pImpl_->clockTime();
}

bool VLGuiDialogScaffold::drivesWorldClock() const
{
    return pImpl_->drivesWorldClock;
}

void VLGuiDialogScaffold::updateWorldClock()
{
    if (pImpl_->drivesWorldClock)
        vlGuiSetWorldTime(pImpl_->clockTime());
}

std::ostream& operator<<(std::ostream& out, const VLGuiDialogScaffold& scaffold)
{
    const VLGuiDialogScaffoldImpl& impl = *scaffold.pImpl_;
    baseWriteDebugStart(out, "VLGuiDialogScaffold", &scaffold);
    out << "dialog " << impl.name << " active " << impl.active << " hide count " << impl.hideCount << " clock "
        << impl.clockTime() << (impl.drivesWorldClock ? " drives the world clock" : "") << std::endl;
    // There is no root before the constructor has made it, nor after the destructor has given it
    // away.
    if (impl.pRoot)
        out << *impl.pRoot;
    baseWriteDebugEnd(out, "VLGuiDialogScaffold", &scaffold);
    return out;
}
