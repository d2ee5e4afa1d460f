/*
 * Lets the player split a portmanteau between law, chaos and neutral by dragging a knob inside a
 * triangle with one corner for each. The barycentric weights of the knob's position are the
 * shares: the constructor turns stored shares into a position, and weights() turns a position back
 * into shares. A drag begins on the knob, or with a jump to the pointer from the boundary
 * triangle. While it lasts the slider is the command group's drag handler, and cursorMoved moves
 * and clamps the knob until the put-down command. Each change passes through setSplit, which
 * writes the portmanteau before the listeners hear of it.
 */
#include "game/screens/campaign/alignmentslider.hpp"

#include "game/screens/campaign/alignmentboundaryentity.hpp"
#include "game/screens/campaign/portmanteaucommand.hpp"

#include "game/screens/core/dialogart.hpp"
#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/notifyingwidgethelper.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/core/tooltip.hpp"
#include "game/screens/core/tooltipprovider.hpp"
#include "game/screens/core/widgetproperties.hpp"

#include "game/logic/spells/portmanteau.hpp"

#include "base/debugprint.hpp"
#include "gui/commandgroup.hpp"
#include "gui/w4dcommandgroup.hpp"
#include "maths/transform2d.hpp"
#include "maths/transform3d.hpp"
#include "world/entity.hpp"

#include <algorithm>
#include <cmath>
#include <ostream>

namespace
{
// Measured in shares, not in dialog units: a weight this close to 0 counts as on the edge.
constexpr float INSIDE_TOLERANCE = 0.0001f;
// Measured in dialog units, on each axis by itself.
constexpr float MOVE_TOLERANCE = 0.0001f;

// Twice the signed area of the triangle that u and v span: the sign tells on which side of u the
// vector v lies, and parallel vectors give 0.
float cross(const MexPoint2d& u, const MexPoint2d& v)
{
    return u.x() * v.y() - u.y() * v.x();
}

MexPoint2d minus(const MexPoint2d& a, const MexPoint2d& b)
{
    return MexPoint2d(a.x() - b.x(), a.y() - b.y());
}

// corner + (point - corner) / (1 - w): the point pushed from the corner onto the opposite edge.
MexPoint2d projectFrom(const MexPoint2d& corner, const MexPoint2d& point, float w)
{
    // Called with a negative w, so the divisor is above 1 and the point moves toward the corner.
    // With w = -0.25, f is 0.8: the corner's weight becomes 1 - 1.25 * 0.8 = 0, and the other two
    // shrink by 0.8, which keeps their ratio.
    const float f = 1.0f / (1.0f - w);
    return MexPoint2d(corner.x() + (point.x() - corner.x()) * f, corner.y() + (point.y() - corner.y()) * f);
}
} // namespace

VLGuiAlignmentSlider::VLGuiAlignmentSlider(VLGuiDialogScaffold& scaffold, const VLGuiDialogData&,
                                           const VLGuiDialogItemData& item, VLLogPortmanteau& portmanteau,
                                           bool enabled)
    : GuiCursorTarget(&scaffold.commandGroup()),
      pScaffold_(&scaffold),
      pPortmanteau_(&portmanteau),
      pNotifier_(std::make_unique<VLGuiNotifyingWidgetHelper>())
{
    // Top-left x1 y1, bottom-right x2 y2.
    float box[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    float boundaryDepth = 0.0f;
    string knobModel;
    const bool complete = readProperties(item, box, &boundaryDepth, &knobModel);
    const float x1 = box[0];
    const float y1 = box[1];
    const float x2 = box[2];
    const float y2 = box[3];
    // Chaos is bottom left, neutral top middle and law bottom right; weights() and the clamping
    // rely on this order.
    corners_[0] = MexPoint2d(x1, y2);
    corners_[1] = MexPoint2d((x1 + x2) * 0.5f, y1);
    corners_[2] = MexPoint2d(x2, y2);

    const VLGuiScaffoldRoot& root = scaffold.root();
    const bool working = enabled && complete;
    if (working)
    {
        const MexTransform3d centre = root.itemTransform(
            MexTransform2d(MexPoint2d((x1 + x2) * 0.5f, (y1 + y2) * 0.5f)), boundaryDepth);
        // Centred on the box with the same width and height, so the triangle that is picked
        // matches corners_, from which the weights are reckoned. The height is y1 - y2 because the
        // top edge has the larger y.
        pBoundary_ = new VLGuiAlignmentBoundaryEntity(root.rootEntity(), centre, y1 - y2, x2 - x1, this,
                                                      scaffold.commandGroup());
    }

    const float chaos = portmanteau.chaosShare();
    const float neutral = portmanteau.neutralShare();
    const float law = portmanteau.lawShare();
    // With corners (0, 0), (100, 100) and (200, 0), the shares chaos 0.5, neutral 0.25 and law
    // 0.25 put the knob at (75, 25).
    knob_ = MexPoint2d(chaos * corners_[0].x() + neutral * corners_[1].x() + law * corners_[2].x(),
                       chaos * corners_[0].y() + neutral * corners_[1].y() + law * corners_[2].y());
    lastCursor_ = knob_;
    const W4dEntity& prototype = vlGuiArtPrototype(knobModel, &item);
    // Made for a disabled slider too, unlike the boundary, so the picking target and placeKnob
    // have an entity in either case.
    pKnobEntity_ = new W4dEntity(prototype, root.rootEntity(), root.itemTransform(MexTransform2d(knob_), knobDepth_));
    pPicking_ = std::make_unique<GuiW4dCursorTarget>(scaffold.commandGroup(), this, false);
    pPicking_->addEntity(pKnobEntity_);
    if (!working)
        setDisabled(true);
}

VLGuiAlignmentSlider::~VLGuiAlignmentSlider()
{
    // A slider destroyed in mid-drag has to undo startDrag, or the command group would be left
    // with a drag handler that is gone and with tracking off.
    if (dragging_)
    {
        commandGroup().clearDragHandler();
        commandGroup().enableCursorTracking();
    }
    vlGuiLetToolTipGo(pToolTip_);
    pPicking_.reset();
    pNotifier_.reset();
}

bool VLGuiAlignmentSlider::readProperties(const VLGuiDialogItemData& item, float* pBox, float* pBoundaryDepth,
                                          string* pKnobModel)
{
    bool complete = true;
    // A missing property does not end the reading, so one pass warns about each of them.
    auto need = [&](const char* pName) {
        if (item.hasProperty(pName))
            return true;
        vlGuiWarnAboutItem(item) << " has no property '" << pName << "': the alignment slider is disabled"
                                 << std::endl;
        complete = false;
        return false;
    };
    // Empty or missing values read as 0, as the C library reads an empty number.
    if (need("BoundaryTopLeft"))
        vlGuiNumbers(item, "BoundaryTopLeft", 2, pBox);
    if (need("BoundaryBottomRight"))
        vlGuiNumbers(item, "BoundaryBottomRight", 2, pBox + 2);
    if (need("BoundaryDepth"))
        vlGuiFirstNumber(item, "BoundaryDepth", pBoundaryDepth);
    if (need("KnobModel"))
        *pKnobModel = vlGuiFirstValue(item, "KnobModel");
    if (need("KnobDepth"))
        vlGuiFirstNumber(item, "KnobDepth", &knobDepth_);
    const float width = pBox[2] - pBox[0];
    const float height = pBox[1] - pBox[3];
    // The divisors in weights() are width times height, up to sign, so a flat boundary has no
    // weights. The negated comparison refuses NaN as well, which a plain test for 0 would let
    // through.
    if (complete && (!(std::fabs(width) > 0.0f) || !(std::fabs(height) > 0.0f)))
    {
        vlGuiWarnAboutItem(item) << " has a boundary of width " << width << " and height " << height
                                 << ": the alignment slider is disabled" << std::endl;
        complete = false;
    }
    return complete;
}

void VLGuiAlignmentSlider::addListener(VLGuiWidgetListener* pListener)
{
    pNotifier_->addListener(pListener);
}

void VLGuiAlignmentSlider::removeListener(VLGuiWidgetListener* pListener)
{
    pNotifier_->removeListener(pListener);
}

VLGuiAlignmentSlider::Weights VLGuiAlignmentSlider::weights(const MexPoint2d& point) const
{
    const MexPoint2d& a = corners_[0];
    const MexPoint2d& b = corners_[1];
    const MexPoint2d& c = corners_[2];
    // Each weight is a ratio of signed areas: 1 at its own corner, 0 on the opposite edge,
    // negative beyond that edge. For corners (0, 0), (100, 100), (200, 0) and the point (75, 25),
    // law is -5000 / -20000 = 0.25 and neutral 5000 / 20000 = 0.25.
    Weights result;
    result.law = cross(minus(b, a), minus(point, a)) / cross(minus(b, a), minus(c, a));
    result.neutral = cross(minus(c, a), minus(point, a)) / cross(minus(c, a), minus(b, a));
    // Taken as the remainder, so the three add up to 1 but for rounding.
    result.chaos = 1.0f - result.law - result.neutral;
    return result;
}

void VLGuiAlignmentSlider::setSplit(const Weights& weights)
{
    // The arguments go law, chaos, neutral, which is not the order of the corners.
    pPortmanteau_->setAlignmentSplit(weights.law, weights.chaos, weights.neutral);
    pNotifier_->notifyListeners(this);
}

void VLGuiAlignmentSlider::placeKnob()
{
    const VLGuiScaffoldRoot& root = pScaffold_->root();
    pKnobEntity_->localTransform(root.itemTransform(MexTransform2d(knob_), knobDepth_));
}

void VLGuiAlignmentSlider::startDrag(const MexPoint2d& cursor)
{
    GuiCommandGroup& group = commandGroup();
    group.disableCursorTracking();
    group.setDragHandler(this);
    dragging_ = true;
    // The first cursorMoved measures from this point, not from where an earlier drag ended.
    lastCursor_ = cursor;
}

bool VLGuiAlignmentSlider::jump()
{
    if (isDisabled())
        return true;
    const MexPoint2d cursor = pScaffold_->cursorPosition();
    // A point on an edge or a corner reads weights a rounding below 0: those count as inside, at 0.
    Weights w = weights(cursor);
    if (w.law <= -INSIDE_TOLERANCE || w.chaos <= -INSIDE_TOLERANCE || w.neutral <= -INSIDE_TOLERANCE)
        return true;
    w.law = std::max(w.law, 0.0f);
    w.chaos = std::max(w.chaos, 0.0f);
    w.neutral = std::max(w.neutral, 0.0f);
    setSplit(w);
    startDrag(cursor);
    // The knob's centre lands right under the pointer, so this drag starts without the offset that
    // one begun on the knob can have.
    knob_ = cursor;
    placeKnob();
    return true;
}

bool VLGuiAlignmentSlider::doProcessCursorKeyEvent(const DevKeyEvent& event)
{
    if (vlGuiPortmanteauCommand(event) != PORTMANTEAU_PICK_UP)
        return false;
    // The knob is not moved here, which keeps the pointer's offset from its centre. A further
    // pick-up in mid-drag is consumed without restarting the drag.
    if (!dragging_)
        startDrag(pScaffold_->cursorPosition());
    return true;
}

bool VLGuiAlignmentSlider::processKeyEvent(const DevKeyEvent& event)
{
    if (!dragging_ || vlGuiPortmanteauCommand(event) != PORTMANTEAU_PUT_DOWN)
        return false;
    // The split needs no storing at this point, as cursorMoved has written it with each move.
    GuiCommandGroup& group = commandGroup();
    group.clearDragHandler();
    group.enableCursorTracking();
    dragging_ = false;
    return true;
}

void VLGuiAlignmentSlider::cursorMoved(const GuiCursor&)
{
    const MexPoint2d cursor = pScaffold_->cursorPosition();
    // lastCursor_ is left alone on this return, so very slow movement adds up until it passes the
    // tolerance instead of being lost.
    if (std::fabs(cursor.x() - lastCursor_.x()) < MOVE_TOLERANCE &&
        std::fabs(cursor.y() - lastCursor_.y()) < MOVE_TOLERANCE)
        return;
    const Weights atCursor = weights(cursor);
    const bool inside =
        atCursor.law > -INSIDE_TOLERANCE && atCursor.chaos > -INSIDE_TOLERANCE && atCursor.neutral > -INSIDE_TOLERANCE;
    const Weights atKnob = weights(knob_);
    const bool onEdge =
        atKnob.law <= INSIDE_TOLERANCE || atKnob.chaos <= INSIDE_TOLERANCE || atKnob.neutral <= INSIDE_TOLERANCE;
    // Normally the knob moves by the pointer's step and keeps its offset. Once the pointer is
    // outside and the knob is on an edge, the knob takes the pointer's own position, and the
    // clamping below makes it slide along the edge after the pointer.
    if (inside || !onEdge)
        knob_ = MexPoint2d(knob_.x() + cursor.x() - lastCursor_.x(), knob_.y() + cursor.y() - lastCursor_.y());
    else
        knob_ = cursor;
    lastCursor_ = cursor;

    // Clamped into the triangle from the corners C, B and A in turn.
    Weights w = weights(knob_);
    if (w.law < 0.0f)
    {
        // One pass is enough: each projection scales the other two weights by a positive factor,
        // so a weight already brought to 0 stays there. Law -0.5, neutral -0.5, chaos 2 becomes 0,
        // -1/3, 4/3 and then 0, 0, 1, the chaos corner.
        knob_ = projectFrom(corners_[2], knob_, w.law);
        w = weights(knob_);
    }
    if (w.neutral < 0.0f)
    {
        knob_ = projectFrom(corners_[1], knob_, w.neutral);
        w = weights(knob_);
    }
    if (w.chaos < 0.0f)
    {
        knob_ = projectFrom(corners_[0], knob_, w.chaos);
        w = weights(knob_);
    }
    // Removes what rounding may leave just below 0 after the projections, so no negative share
    // reaches the portmanteau.
    w.law = std::max(w.law, 0.0f);
    w.chaos = std::max(w.chaos, 0.0f);
    w.neutral = std::max(w.neutral, 0.0f);
    // Placed before setSplit, so listeners find the knob already at its new position.
    placeKnob();
    setSplit(w);
}

CtlCountedPtr<GuiToolTip> VLGuiAlignmentSlider::toolTip()
{
    return vlGuiProvidedToolTip(pToolTip_, this, pKnobEntity_, this);
}

void VLGuiAlignmentSlider::toolTipDeleted()
{
    // Forgets the deleted tip, so that neither toolTip() nor the destructor passes on a dangling
    // pointer.
    pToolTip_ = nullptr;
}

std::ostream& operator<<(std::ostream& out, const VLGuiAlignmentSlider& slider)
{
    baseWriteDebugStart(out, "VLGuiAlignmentSlider", &slider);
    out << "knob " << slider.knob_.x() << " " << slider.knob_.y() << " dragging " << slider.dragging_ << std::endl;
    baseWriteDebugEnd(out, "VLGuiAlignmentSlider", &slider);
    return out;
}
