/*
 * Turns pointer and click events on one map model into animations, a tooltip and listener calls.
 * Entering and leaving set cursorOver_ and refresh the cursor visual, while a click that
 * translates to command 1 goes through notify to the listeners. The tooltip is built on demand at
 * the anchor, an entity that placeAnchor moves to where the scene's camera projects the model, so
 * it has to run again after the camera or the model moves. Selection and tooltip text come from
 * subclasses through virtual methods.
 */
#include "game/screens/campaign/realmmaplocator.hpp"

#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/core/tooltip.hpp"

#include "game/data/entityplans.hpp"

#include "gui/translator.hpp"
#include "gui/translatormanager.hpp"
#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "maths/transform2d.hpp"
#include "maths/transform3d.hpp"
#include "render/camera.hpp"
#include "render/viewportstate.hpp"
#include "world/animationtable.hpp"
#include "world/camera.hpp"
#include "utility/pooledstring.hpp"
#include "world/entity.hpp"
#include "world/manager.hpp"
#include "world/scene.hpp"

#include <ostream>

namespace
{
// The translator of the locators' clicks, looked up once.
const GuiTranslator* clickTranslator()
{
    // The lookup runs on the first call only and its result is kept, a null one too, so the
    // translators must be loaded before the first event arrives.
    static const GuiTranslator* pTranslator = GuiTranslatorManager::instance().translator("Realm_Map");
    return pTranslator;
}

// Indexed by CursorVisual, so the order must match ON_IDLE 0, ON_CURSOR_ENTER 1 and ON_SELECT 2.
constexpr const char* CURSOR_VISUALS[] = {"on_idle", "on_cursor_enter", "on_select"};
} // namespace

double vlGuiPlayLocatorAnimation(W4dEntity& model, VLGuiRealmMapLocator::AnimationKind kind, std::string_view name,
                                 double startTime, std::uint32_t repetitions)
{
    W4dEntityAnimation* pAnimation = nullptr;
    if (!findEntityPlan(model, name, &pAnimation))
        return startTime;
    if (kind != VLGuiRealmMapLocator::STATE)
        model.clearAnimation(kind);
    // The player returns a length, so a start time of 10.0 and a length of 2.5 give 12.5.
    return startTime + pAnimation->play(&model, startTime, repetitions, kind);
}

double vlGuiPlayLocatorAnimation(W4dEntity& model, VLGuiRealmMapLocator::AnimationKind kind, std::string_view name,
                                 std::uint32_t repetitions)
{
    return vlGuiPlayLocatorAnimation(model, kind, name, W4dManager::instance().time(), repetitions);
}

VLGuiRealmMapLocator::VLGuiRealmMapLocator(GuiW4dCommandGroup& group, W4dEntity* pModel, const VLGuiScaffoldRoot& root,
                                           W4dScene& scene, const VLGuiDialogItemData& toolTipItem)
    : GuiCursorTarget(&group), pModel_(pModel), root_(root), scene_(scene), toolTipItem_(toolTipItem),
      binding_(group, this, false), pAnchor_(new W4dEntity(root.rootEntity(), MexTransform3d()))
{
    binding_.addEntity(pModel_);
}

VLGuiRealmMapLocator::~VLGuiRealmMapLocator()
{
    // The tooltip was built on the anchor and has this locator as its owner, so it is let go
    // before the anchor is deleted.
    vlGuiLetToolTipGo(pToolTip_);
    delete pAnchor_;
}

MexPoint3d VLGuiRealmMapLocator::position() const
{
    return pModel_->globalTransform().position();
}

void VLGuiRealmMapLocator::refreshCursorVisual()
{
    const int index = cursorOver_ ? ON_CURSOR_ENTER : (isSelected() ? ON_SELECT : ON_IDLE);
    // Playing again would restart the endless animation at each call. Since cursorAnimation_
    // begins at -1, the first call gets past this check.
    if (index == cursorAnimation_)
        return;
    vlGuiPlayLocatorAnimation(*pModel_, CURSOR, CURSOR_VISUALS[index], 0xFFFFFFFFu);
    cursorAnimation_ = index;
}

void VLGuiRealmMapLocator::playCursorEnterSound()
{
    vlGuiPlayLocatorAnimation(*pModel_, SOUND, "cursor_enter_sound", 1);
}

CtlCountedPtr<GuiToolTip> VLGuiRealmMapLocator::toolTip()
{
    // The text is read only when a tooltip is built, so one still out keeps its wording. Once
    // toolTipDeleted has nulled the pointer, the next call builds afresh.
    if (!pToolTip_)
    {
        const string text = toolTipText();
        if (text.empty())
            return CtlCountedPtr<GuiToolTip>();
        pToolTip_ = new VLGuiToolTip(pAnchor_, root_, toolTipItem_);
        pToolTip_->setText(text.view());
    }
    pToolTip_->setOwner(this);
    return CtlCountedPtr<GuiToolTip>(pToolTip_);
}

void VLGuiRealmMapLocator::placeAnchor()
{
    MexPoint2d point;
    // Without a camera or a viewport the anchor keeps its last place.
    if (!dialogPoint(position(), &point))
        return;
    pAnchor_->localTransform(root_.itemTransform(MexTransform2d(point), 0.0f));
    if (pToolTip_)
        pToolTip_->keepOnScreen();
}

bool VLGuiRealmMapLocator::dialogPoint(const MexPoint3d& world, MexPoint2d* pPoint) const
{
    const W4dCamera* pCamera = scene_.pCamera();
    if (!pCamera)
        return false;
    // The projection works from camera space, so the world point first goes through the inverse of
    // the camera's transform.
    MexPoint3d inCamera = world;
    pCamera->globalTransform().transformInverse(inCamera);
    const RenViewportState& viewport = scene_.viewportState();
    RenRect rectangle;
    rectangle.x = float(viewport.viewportX());
    rectangle.y = float(viewport.viewportY());
    rectangle.width = float(viewport.viewportWidth());
    rectangle.height = float(viewport.viewportHeight());
    if (rectangle.width <= 0 || rectangle.height <= 0)
        return false;
    *pPoint = root_.screenToScaffold(pCamera->pRenCamera().project(inCamera, rectangle));
    return true;
}

void VLGuiRealmMapLocator::notify(ClickKind kind)
{
    // Set before the listeners run, since they read it through clickKind. It keeps its value
    // afterwards, so it gives the reason for a call only while notifying_ is true.
    clickKind_ = kind;
    notifying_ = true;
    listeners_.notifyListeners(this);
    notifying_ = false;
}

void VLGuiRealmMapLocator::cursorEntered()
{
    cursorOver_ = true;
    refreshCursorVisual();
    playCursorEnterSound();
}

void VLGuiRealmMapLocator::cursorLeft()
{
    cursorOver_ = false;
    refreshCursorVisual();
}

bool VLGuiRealmMapLocator::doProcessCursorKeyEvent(const DevKeyEvent& event)
{
    std::int32_t command = 0;
    const GuiTranslator* pTranslator = clickTranslator();
    if (!pTranslator || !pTranslator->translate(event, &command) || command != 1)
        return false;
    notify(SELECT);
    return true;
}

std::ostream& operator<<(std::ostream& out, const VLGuiRealmMapLocator& locator)
{
    out << "VLGuiRealmMapLocator " << locator.model().name().text() << " cursor " << locator.cursorAnimation()
        << (locator.isSelected() ? " selected" : "") << (locator.isCursorOver() ? " under the pointer" : "");
    return out;
}
