/*
 * Turns keys, trough clicks and drags into a value, and the value into the thumb's place on the
 * line. Every change ends in setValue, which stores the value, moves the thumb and then tells the
 * listeners; the callers here clamp first. Pointer events come in through the two part targets; a
 * press on the thumb makes the slider its group's drag handler, and from then on cursorMoved and
 * processKeyEvent carry the drag until endDrag. Since a listener may delete the slider, code that
 * follows a notifying call must not read its members.
 */
#include "game/screens/core/slider.hpp"

#include "game/screens/core/compoundparttarget.hpp"
#include "game/screens/core/dialogart.hpp"
#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/impl/sliderimpl.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/core/widgetproperties.hpp"
#include "game/screens/core/widgetstate.hpp"

#include "base/debugprint.hpp"
#include "gui/autotabnavigator.hpp"
#include "gui/cursor.hpp"
#include "gui/inputeventmanager.hpp"
#include "gui/manager.hpp"
#include "gui/sound.hpp"
#include "gui/translator.hpp"
#include "gui/translatormanager.hpp"
#include "gui/w4dcommandgroup.hpp"
#include "maths/point3d.hpp"
#include "maths/transform2d.hpp"
#include "maths/transform3d.hpp"
#include "maths/vec2.hpp"
#include "maths/vec3.hpp"
#include "utility/textutilities.hpp"

#include <algorithm>
#include <cstdint>
#include <ostream>

namespace
{
// These are compared with the numbers the translator writes, so a value changed here no longer
// matches its key bindings.
enum Command : std::int32_t
{
    PRESS = 1,
    DOUBLE_CLICK = 2,
    RELEASE = 3,
    UP = 4,
    DOWN = 5,
    LEFT = 6,
    RIGHT = 7,
    PAGE_UP = 8,
    PAGE_DOWN = 9,
    FIRST = 10,
    LAST = 11
};

// The command of the "VLGuiSlider" translator, looked up once; none without it.
bool translate(const DevKeyEvent& event, std::int32_t* pCommand)
{
    // The result of the first call is kept, a null one too: without the translator at that moment,
    // every key is refused until the program ends.
    static const GuiTranslator* const pTranslator = GuiTranslatorManager::instance().translator("VLGuiSlider");
    return pTranslator && pTranslator->translate(event, pCommand);
}

double clamped(double value)
{
    return std::clamp(value, 0.0, 1.0);
}

MexPoint2d point(const VLGuiDialogItemData& item, std::string_view name)
{
    // Starting at 0 gives the warning and the returned point defined values when the item supplies
    // none.
    float xy[2] = {0.0f, 0.0f};
    if (!vlGuiNumbers(item, name, 2, xy))
        vlGuiWarnAboutItem(item) << " gives no " << name << " of two numbers for its slider: it reads " << xy[0] << " "
                                 << xy[1] << std::endl;
    return MexPoint2d(xy[0], xy[1]);
}

int troughHitActionOf(const VLGuiDialogItemData& item)
{
    string action = vlGuiFirstValue(item, "Trough_Hit_Action");
    utlToLower(action);
    if (action == "snap")
        return VLGuiSlider::SNAP;
    if (action == "page")
        return VLGuiSlider::PAGE;
    return VLGuiSlider::NONE;
}

void playIfSet(const string& sound)
{
    if (!sound.empty())
        playGuiSound(sound.view());
}
} // namespace

float vlGuiRequiredNumber(const VLGuiDialogItemData& item, std::string_view name, std::string_view widget)
{
    float value = 0.0f;
    if (!vlGuiFirstNumber(item, name, &value))
        vlGuiWarnAboutItem(item) << " gives no " << name << " for its " << widget << ": it reads 0" << std::endl;
    return value;
}

// The unit direction serves as the rotation: a line from (0, 0) to (30, 40) has length 50 and
// gives (0.6, 0.8), so the parts' own x axis runs along the line.
MexTransform2d vlGuiLinePlacement(const MexLine2d& line, const MexPoint2d& position)
{
    // A line of length 0 has no direction: its parts keep the dialog's axes.
    MexVec2 direction(1.0f, 0.0f);
    if (line.length() > 0.0f)
        line.unitDirectionVector(direction);
    return MexTransform2d(direction.x(), direction.y(), position);
}

// On a line from (10, 0) to (110, 0) the point (35, 20) projects to x 35 and gives 0.25. The
// result is not clamped here. The length test keeps a line without direction away from the
// projection.
double vlGuiProjectionParameter(const MexLine2d& line, const MexPoint2d& point)
{
    return line.length() > 0.0f ? double(line.projectionParameter(point)) : 0.0;
}

VLGuiSliderImpl::VLGuiSliderImpl(const VLGuiDialogItemData& item, const VLGuiScaffoldRootBase& root)
    : pRoot_(&root), troughHitAction_(troughHitActionOf(item)),
      line_(point(item, "Min_Position"), point(item, "Max_Position"))
{
}

// The slider deletes the part targets before this.
VLGuiSliderImpl::~VLGuiSliderImpl() = default;

std::ostream& operator<<(std::ostream& out, const VLGuiSliderImpl& impl)
{
    baseWriteDebugStart(out, "VLGuiSliderImpl", &impl);
    baseWriteDebugEnd(out, "VLGuiSliderImpl", &impl);
    return out;
}

VLGuiSlider::VLGuiSlider(const VLGuiDialogItemData& item, VLGuiDialogScaffold& scaffold)
    : VLGuiCompoundWidget(&scaffold.navigator()), pImpl_(std::make_unique<VLGuiSliderImpl>(item, scaffold.root()))
{
    buildParts(item, scaffold);
}

VLGuiSlider::VLGuiSlider(const VLGuiDialogItemData& item, VLGuiDialogScaffold& scaffold, GuiCompoundKeyHandler* pParent)
    : VLGuiCompoundWidget(pParent), pImpl_(std::make_unique<VLGuiSliderImpl>(item, scaffold.root()))
{
    buildParts(item, scaffold);
}

// The group would otherwise hand its next events to a slider that is gone.
VLGuiSlider::~VLGuiSlider()
{
    VLGuiSliderImpl& impl = *pImpl_;
    // endDrag is not used here because it would also play the end sound and animate the parts.
    if (impl.dragging_)
    {
        commandGroup().clearDragHandler();
        commandGroup().enableCursorTracking();
        impl.dragging_ = false;
    }
    // The targets were given pointers to the models, so they are deleted before the models are.
    delete impl.pThumbTarget_;
    impl.pThumbTarget_ = nullptr;
    delete impl.pTroughTarget_;
    impl.pTroughTarget_ = nullptr;
    impl.pThumb_.reset();
    impl.pTrough_.reset();
}

void VLGuiSlider::buildParts(const VLGuiDialogItemData& item, VLGuiDialogScaffold& scaffold)
{
    // Both models start at the line's middle, turned along it; the thumb gets its real place at
    // the end, once the parts exist.
    VLGuiSliderImpl& impl = *pImpl_;
    const VLGuiScaffoldRootBase& root = scaffold.root();
    const MexLine2d& line = impl.line_;
    MexPoint2d middle;
    line.pointAtParameter(0.5, middle);
    const MexTransform2d placement = vlGuiLinePlacement(line, middle);

    // Half a pixel beyond each end: a pick on the end's own pixel lies on the groove's edge, which
    // the line test leaves out, and is to set that end's value.
    const float troughDepth = item.depth() + vlGuiRequiredNumber(item, "Trough_Relative_Depth", "slider");
    // The stretch applies to x only, the axis the placement turns onto the line: a line of length
    // 100 gives a scale of 101.
    impl.pTrough_ = std::make_unique<VLGuiDialogArt>(vlGuiFirstValue(item, "Trough_Model"), placement, troughDepth,
                                                     MexVec3(line.length() + 1.0f, 1.0f, 1.0f), root);
    const float thumbDepth = item.depth() + vlGuiRequiredNumber(item, "Thumb_Relative_Depth", "slider");
    impl.pThumb_ = std::make_unique<VLGuiDialogArt>(vlGuiFirstValue(item, "Thumb_Model"), placement, thumbDepth,
                                                    MexVec3(1.0f, 1.0f, 1.0f), root);

    // The slider owns both targets through plain pointers and deletes them in its destructor. They
    // report back to processPartKeyEvent, which tells them apart by comparing these pointers.
    impl.pThumbTarget_ = new VLGuiCompoundPartTarget(impl.pThumb_.get(), scaffold.commandGroup(), this);
    impl.pTroughTarget_ = new VLGuiCompoundPartTarget(impl.pTrough_.get(), scaffold.commandGroup(), this);

    if (item.hasGainFocusSound())
        setGainFocusSound(item.gainFocusSound().view());
    impl.moveSound_ = vlGuiFirstValue(item, "Non_Dragged_Move_Sound");
    impl.beginDragSound_ = vlGuiFirstValue(item, "Begin_Drag_Sound");
    impl.endDragSound_ = vlGuiFirstValue(item, "End_Drag_Sound");
    // Keys get their sound through the base class, so doProcessKeyEvent plays none itself; trough
    // clicks play the same sound directly.
    if (!impl.moveSound_.empty())
        setKeySound(impl.moveSound_.view());

    // placeThumb needs the thumb's model and updateState needs both, so these calls come last.
    placeThumb();
    updateState();
}

double VLGuiSlider::value() const
{
    return pImpl_->value_;
}

// The thumb is moved before the listeners run, so they see value and picture agree. There is no
// test for an unchanged value: setting the same one again still notifies.
void VLGuiSlider::setValue(double value, bool notify)
{
    pImpl_->value_ = value;
    placeThumb();
    // A listener may delete the slider: nothing of it is touched after them.
    if (notify)
        pImpl_->listeners_.notifyListeners(this);
}

double VLGuiSlider::nudgeStep() const
{
    return pImpl_->nudgeStep_;
}

void VLGuiSlider::setNudgeStep(double step)
{
    pImpl_->nudgeStep_ = step;
}

double VLGuiSlider::pageStep() const
{
    return pImpl_->pageStep_;
}

void VLGuiSlider::setPageStep(double step)
{
    pImpl_->pageStep_ = step;
}

int VLGuiSlider::troughHitAction() const
{
    return pImpl_->troughHitAction_;
}

void VLGuiSlider::setTroughHitAction(int action)
{
    pImpl_->troughHitAction_ = action;
}

const MexLine2d& VLGuiSlider::line() const
{
    return pImpl_->line_;
}

bool VLGuiSlider::isDragging() const
{
    return pImpl_->dragging_;
}

VLGuiDialogArt& VLGuiSlider::thumb() const
{
    return *pImpl_->pThumb_;
}

VLGuiDialogArt& VLGuiSlider::trough() const
{
    return *pImpl_->pTrough_;
}

// At 0.95 a step of 0.1 gives 1.05, which is held to 1. At 1 the value stays, but the listeners
// are told all the same.
void VLGuiSlider::nudgeUp(bool notify)
{
    setValue(clamped(value() + nudgeStep()), notify);
}

void VLGuiSlider::nudgeDown(bool notify)
{
    setValue(clamped(value() - nudgeStep()), notify);
}

void VLGuiSlider::pageUp(bool notify)
{
    setValue(clamped(value() + pageStep()), notify);
}

void VLGuiSlider::pageDown(bool notify)
{
    setValue(clamped(value() - pageStep()), notify);
}

void VLGuiSlider::playMoveSound() const
{
    playIfSet(pImpl_->moveSound_);
}

void VLGuiSlider::addListener(VLGuiWidgetListener* pListener)
{
    pImpl_->listeners_.addListener(pListener);
}

void VLGuiSlider::removeListener(VLGuiWidgetListener* pListener)
{
    pImpl_->listeners_.removeListener(pListener);
}

void VLGuiSlider::placeThumb()
{
    const VLGuiSliderImpl& impl = *pImpl_;
    MexPoint2d at;
    impl.line_.pointAtParameter(impl.value_, at);
    // Only the position is replaced, so the turn along the line survives. The depth is read back
    // from the present position and passed in again, which keeps the thumb at its own depth in
    // front of or behind the trough.
    MexTransform3d transform = impl.pThumb_->localTransform();
    const float depth = impl.pRoot_->depthOf(transform.position());
    transform.setPosition(impl.pRoot_->itemTransform(MexTransform2d(at), depth).position());
    impl.pThumb_->localTransform(transform);
}

// Disabled wins over focus, and a drag wins over both, but for the thumb alone. It has to be
// called after each change of focus, disabled state or dragging_, since nothing else starts the
// animations.
void VLGuiSlider::updateState()
{
    const VLGuiSliderImpl& impl = *pImpl_;
    const VLGuiWidgetState state = isDisabled() ? VLGuiWidgetState::ON_DISABLE
                                   : hasFocus() ? VLGuiWidgetState::ON_FOCUS
                                                : VLGuiWidgetState::ON_IDLE;
    playWidgetStateAnimation(impl.pTrough_.get(), state);
    playWidgetStateAnimation(impl.pThumb_.get(), impl.dragging_ ? VLGuiWidgetState::ON_DRAG : state);
}

void VLGuiSlider::compoundDisabledStateChanged(bool)
{
    updateState();
}

void VLGuiSlider::compoundGainedFocus()
{
    updateState();
}

void VLGuiSlider::compoundLostFocus()
{
    updateState();
}

bool VLGuiSlider::doProcessKeyEvent(const DevKeyEvent& event)
{
    // A compound parent may hand keys to a disabled slider.
    std::int32_t command = 0;
    if (isDisabled() || !translate(event, &command))
        return false;
    // The direction from minimum to maximum decides what an arrow means. With the minimum at (0,
    // 100) and the maximum at (0, 20) only downward holds, so Down raises the value and Up lowers
    // it. A slanted line answers to all four arrows; with both points alike the four flags are
    // false and only First and Last are taken.
    const MexPoint2d& min = line().end1();
    const MexPoint2d& max = line().end2();
    const bool rightward = max.x() > min.x(), leftward = max.x() < min.x();
    const bool upward = max.y() > min.y(), downward = max.y() < min.y();
    // The first of the checks that holds is done.
    if ((command == RIGHT && rightward) || (command == LEFT && leftward) || (command == UP && upward) ||
        (command == DOWN && downward))
        nudgeUp(true);
    else if ((command == LEFT && rightward) || (command == RIGHT && leftward) || (command == DOWN && upward) ||
             (command == UP && downward))
        nudgeDown(true);
    else if ((command == PAGE_UP && upward) || (command == PAGE_DOWN && downward))
        pageUp(true);
    else if ((command == PAGE_DOWN && upward) || (command == PAGE_UP && downward))
        pageDown(true);
    else if (command == FIRST)
        setValue(0.0, true);
    else if (command == LAST)
        setValue(1.0, true);
    else
        return false;
    // Returned without reading a member, because a listener may have deleted the slider by now.
    return true;
}

double VLGuiSlider::pointerParameter(float x, float y) const
{
    const VLGuiSliderImpl& impl = *pImpl_;
    // The cursor's position is in screen units and the line in dialog units, so the point is
    // converted before it is projected.
    return vlGuiProjectionParameter(impl.line_, impl.pRoot_->screenToScaffold(MexPoint2d(x, y)));
}

bool VLGuiSlider::processPartKeyEvent(VLGuiCompoundPartTarget* pTarget, const DevKeyEvent& event)
{
    VLGuiSliderImpl& impl = *pImpl_;
    std::int32_t command = 0;
    if (!translate(event, &command) || (command != PRESS && command != DOUBLE_CLICK))
        return false;
    // Without a manager or a cursor the pointer counts as being at (0, 0) on the screen.
    const GuiInputEventManager* pManager = GuiManager::instance().inputEventManager();
    const GuiCursor::Position pointer =
        pManager && pManager->cursor() ? pManager->cursor()->position() : GuiCursor::Position{0.0f, 0.0f};

    if (pTarget == impl.pThumbTarget_)
    {
        // A double click on the thumb is left untaken; only a single press starts a drag.
        if (command != PRESS)
            return false;
        // Remembering where the press happened keeps the thumb still until the pointer moves, even
        // when it was pressed off its centre.
        impl.dragPointer_ = MexPoint2d(pointer.x, pointer.y);
        commandGroup().setDragHandler(this);
        commandGroup().disableCursorTracking();
        // Set before updateState, which reads it to choose the thumb's drag animation.
        impl.dragging_ = true;
        playIfSet(impl.beginDragSound_);
        updateState();
        return true;
    }
    if (pTarget != impl.pTroughTarget_)
        return false;

    const string sound = impl.moveSound_;
    if (impl.troughHitAction_ == SNAP)
        setValue(clamped(pointerParameter(pointer.x, pointer.y)), true);
    else if (impl.troughHitAction_ == PAGE)
    {
        // With a value of 0.5 and a page step of 0.2, a click at 0.6 moves the thumb to 0.7, past
        // the pointer. A click exactly at the value moves nothing, yet the sound plays and the
        // event is taken.
        const double p = pointerParameter(pointer.x, pointer.y);
        if (p > value())
            pageUp(true);
        else if (p < value())
            pageDown(true);
    }
    // Read before the listeners, which may delete the slider.
    playIfSet(sound);
    return true;
}

// During a drag only the release is taken; for any other event the group gets false back.
bool VLGuiSlider::processKeyEvent(const DevKeyEvent& event)
{
    std::int32_t command = 0;
    if (!translate(event, &command) || command != RELEASE)
        return false;
    endDrag();
    return true;
}

bool VLGuiSlider::processCharEvent(const DevCharEvent&)
{
    return false;
}

void VLGuiSlider::cursorMoved(const GuiCursor& cursor)
{
    VLGuiSliderImpl& impl = *pImpl_;
    const MexPoint2d pointer(cursor.position().x, cursor.position().y);
    // The group calls every frame: a pointer that stayed where it was moves nothing.
    if (pointer == impl.dragPointer_)
        return;
    // Stored before setValue, whose listeners may delete the slider. The comparison above is in
    // screen units, the same as the position saved at the press.
    impl.dragPointer_ = pointer;
    // A pointer beyond an end holds the thumb there: a parameter of 1.3 becomes 1.
    setValue(clamped(pointerParameter(pointer.x(), pointer.y())), true);
}

void VLGuiSlider::endDrag()
{
    VLGuiSliderImpl& impl = *pImpl_;
    commandGroup().clearDragHandler();
    commandGroup().enableCursorTracking();
    // Cleared before updateState, so the thumb goes back to the state it shares with the trough.
    impl.dragging_ = false;
    playIfSet(impl.endDragSound_);
    updateState();
}

std::ostream& operator<<(std::ostream& out, const VLGuiSlider& slider)
{
    const VLGuiSliderImpl& impl = *slider.pImpl_;
    baseWriteDebugStart(out, "VLGuiSlider", &slider);
    // The cast selects the base class's printer; without it the expression would call this same
    // operator again without end.
    out << static_cast<const GuiKeyHandler&>(slider) << std::endl
        << "line " << impl.line_ << " value " << impl.value_ << " nudge step " << impl.nudgeStep_ << " page step "
        << impl.pageStep_ << " trough hit action " << impl.troughHitAction_ << (impl.dragging_ ? " dragging" : "")
        << std::endl
        << "sounds '" << impl.moveSound_ << "' '" << impl.beginDragSound_ << "' '" << impl.endDragSound_ << "'"
        << std::endl
        << impl << impl.listeners_;
    baseWriteDebugEnd(out, "VLGuiSlider", &slider);
    return out;
}
