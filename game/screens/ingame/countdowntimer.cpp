/*
 * Runs a time limit against one chosen clock and draws the time gone on a fan of segments. Both
 * public constructors go through the private one, which reads the icon item and builds the clock
 * model, then add their own way of picking and draw the face. From then on update() carries the
 * timer: while time is left it refreshes the face and any open tooltip, and at zero it notifies
 * the listeners and stays idle until restart(). Face and remaining time both derive from
 * startTime_ and limit_, so nothing is counted down and skipped frames do no harm.
 */
#include "game/screens/ingame/countdowntimer.hpp"

#include "game/screens/ingame/panelmeshes.hpp"

#include "game/screens/core/dialogart.hpp"
#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/notifyingwidgethelper.hpp"
#include "game/screens/core/scaffoldrootbase.hpp"
#include "game/screens/core/tooltip.hpp"
#include "game/screens/core/widgetproperties.hpp"

#include "base/debugprint.hpp"
#include "gui/resourcestring.hpp"
#include "gui/w4dboundedidmapper.hpp"
#include "gui/w4dcommandgroup.hpp"
#include "maths/transform3d.hpp"
#include "render/materialvec.hpp"
#include "render/texmanager.hpp"
#include "render/texture.hpp"
#include "simulation/manager.hpp"
#include "simulation/pausablerealtimesource.hpp"
#include "simulation/simtime.hpp"
#include "simulation/timesources.hpp"
#include "world/physicalobject.hpp"

#include <ostream>
#include <string>

namespace
{
const DevTime* clockOfKind(std::int32_t kind)
{
    // Kinds without a case of their own, 0 and 3 among them, run on real time.
    switch (kind)
    {
    case 1:
        return &SimManager::instance().simTime();
    case 2:
        return &pausableRealTimeSource();
    default:
        return &physRealTimeSource();
    }
}

// Made from the names of the first timer that refreshes its face, then shared for the run.
struct SegmentTextures
{
    RenTexture remaining;
    RenTexture elapsed;
};

const SegmentTextures& segmentTextures(const string& remaining, const string& elapsed)
{
    // Never deleted, so the textures are not released during static destruction at exit. After the
    // first call the two names passed in are ignored.
    static const SegmentTextures* pTextures = new SegmentTextures{
        RenTexManager::instance().createTexture(remaining.view()),
        RenTexManager::instance().createTexture(elapsed.view())};
    return *pTextures;
}
} // namespace

// Shared part of both public constructors. It leaves the picking and the first face refresh to
// them. A test clock, when given, overrides the clock kind.
VLGuiCountdownTimer::VLGuiCountdownTimer(const VLGuiDialogItemData& iconItem, const VLGuiDialogItemData& toolTipItem,
                                         const VLGuiScaffoldRootBase& root, double limit, double total,
                                         std::int32_t clockKind, GuiCommandGroup& commandGroup,
                                         const DevTime* pTestClock)
    : GuiCursorTarget(&commandGroup),
      pNotifier_(std::make_unique<VLGuiNotifyingWidgetHelper>()),
      limit_(limit),
      total_(total),
      pClock_(pTestClock ? pTestClock : clockOfKind(clockKind)),
      startTime_(pClock_->time()),
      countdown_(iconItem.hasProperty("Countdown")),
      remainingTextureName_(vlGuiFirstValue(iconItem, "TimeRemainingTextureFileName")),
      elapsedTextureName_(vlGuiFirstValue(iconItem, "TimeElapsedTextureFileName")),
      pRoot_(&root),
      pToolTipItem_(&toolTipItem)
{
    float interval = 0.0f;
    if (vlGuiFirstNumber(iconItem, "UpdateInterval", &interval))
        updateInterval_ = interval;

    pClockEntity_ = new W4dEntity(vlGuiArtPrototype("portmanteauclock", &iconItem), root.rootEntity(),
                                  root.itemTransform(iconItem.position(), iconItem.depth()));
    vlGuiScaleArt(*pClockEntity_, iconItem.scale(), root);

    // A model without materials gets no warning, but it is not editable either.
    const std::uint32_t n = vlGuiMaterialCount(*pClockEntity_);
    if (n > 0 && !vlGuiIsClockSegmentCount(n))
        vlGuiWarnAboutItem(iconItem) << ": the clock face has " << n
                                     << " segments, not 2 to 24: it is left as modelled" << std::endl;
    // The count is tested first, so a face that cannot be drawn does not get a mesh of its own.
    faceEditable_ = vlGuiIsClockSegmentCount(n) && vlGuiUseOwnMesh(*pClockEntity_);
}

VLGuiCountdownTimer::VLGuiCountdownTimer(const VLGuiDialogItemData& iconItem, const VLGuiDialogItemData& toolTipItem,
                                         const VLGuiScaffoldRootBase& root, double limit, double total,
                                         std::int32_t clockKind, GuiW4dCommandGroup& commandGroup,
                                         const DevTime* pTestClock)
    : VLGuiCountdownTimer(iconItem, toolTipItem, root, limit, total, clockKind,
                          static_cast<GuiCommandGroup&>(commandGroup), pTestClock)
{
    pCommandGroup_ = &commandGroup;
    pW4dCursorTarget_ = std::make_unique<GuiW4dCursorTarget>(commandGroup, this, false);
    pW4dCursorTarget_->addEntity(pClockEntity_);
    refreshFace();
}

VLGuiCountdownTimer::VLGuiCountdownTimer(const VLGuiDialogItemData& iconItem, const VLGuiDialogItemData& toolTipItem,
                                         const VLGuiScaffoldRootBase& root, double limit, double total,
                                         std::int32_t clockKind, GuiCommandGroup& commandGroup,
                                         GuiW4dBoundedIdMapper& idMapper, const DevTime* pTestClock)
    : VLGuiCountdownTimer(iconItem, toolTipItem, root, limit, total, clockKind, commandGroup, pTestClock)
{
    pIdMapper_ = &idMapper;
    // The id leads from the picked entity back to this timer; the destructor must give it back.
    pickId_ = idMapper.add(this);
    pClockEntity_->clientData(pickId_);
    refreshFace();
}

VLGuiCountdownTimer::~VLGuiCountdownTimer()
{
    // The cursor target and the tooltip both refer to the clock entity, so they go before it is
    // deleted.
    pW4dCursorTarget_.reset();
    vlGuiLetToolTipGo(pToolTip_);
    if (pIdMapper_ && pickId_ != 0)
        pIdMapper_->remove(pickId_);
    delete pClockEntity_;
    pNotifier_.reset();
}

double VLGuiCountdownTimer::remainingTime() const
{
    // With a limit of 30 started at 100, a clock at 112 leaves 18; at 140 the result would be -10
    // and is returned as 0.
    const double remaining = limit_ - (pClock_->time() - startTime_);
    return remaining > 0.0 ? remaining : 0.0;
}

void VLGuiCountdownTimer::restart(double limit)
{
    limit_ = limit;
    startTime_ = pClock_->time();
    expired_ = false;
    // Set far back so that the update interval cannot hold up the refresh that follows.
    lastRefreshTime_ = -1000.0;
    refreshFace();
}

void VLGuiCountdownTimer::addListener(VLGuiWidgetListener* pListener)
{
    pNotifier_->addListener(pListener);
}

void VLGuiCountdownTimer::removeListener(VLGuiWidgetListener* pListener)
{
    pNotifier_->removeListener(pListener);
}

void VLGuiCountdownTimer::update()
{
    if (expired_)
        return;
    if (remainingTime() > 0.0)
    {
        refreshFace();
        if (pToolTip_)
            pToolTip_->setText(toolTipText().view());
        return;
    }
    // Set before the listeners are told, so a restart() made by one of them is not undone
    // afterwards.
    expired_ = true;
    // A listener may delete this timer: nothing of it is touched after the call.
    pNotifier_->notifyListeners(this);
}

// Redraws the face when the interval has passed: works out the share to show, moves the boundary
// vertices to that angle and gives the segments on either side their textures.
void VLGuiCountdownTimer::refreshFace()
{
    const double now = pClock_->time();
    // A total of zero, which would divide by zero, draws nothing. The comparison is strict, so
    // even with interval 0 a clock that stands still causes no refresh.
    if (!(total_ > 0.0) || !(lastRefreshTime_ + updateInterval_ < now))
        return;
    lastRefreshTime_ = now;
    ++refreshCount_;
    // The period is taken to have begun total_ - limit_ before the start. With total 60 and limit
    // 45, 15 seconds after the start 15 + 60 - 45 = 30 have passed, so the face stands at 50
    // percent.
    const double passed = now - startTime_ + total_ - limit_;
    double percentage = countdown_ ? (total_ - passed) * 100.0 / total_ : passed * 100.0 / total_;
    // A limit longer than the total makes the passed time negative: total 60 and limit 90 start at
    // -50 percent, shown as 0.
    if (percentage < 0.0)
        percentage = 0.0;

    W4dPhysicalObject* pObject = pClockEntity_->physicalObject();
    if (!faceEditable_ || !pObject)
        return;
    // The changes go into a copy of the material list, which is then set as this object's
    // override, so the list it was copied from keeps its entries.
    CtlCountedPtr<RenMaterialVec> materials(new RenMaterialVec(*pObject->materials(0)));
    const auto n = static_cast<std::uint32_t>(materials->size());
    // 3.6 turns percent into degrees: 25 percent is 90 degrees.
    const std::uint32_t k = setClockBoundary(*pObject, percentage * 3.6, n, CLOCK_RADIUS, CLOCK_TEXTURE_RADIUS);
    lastBoundary_ = k;

    const SegmentTextures& textures = segmentTextures(remainingTextureName_, elapsedTextureName_);
    const RenTexture& first = countdown_ ? textures.remaining : textures.elapsed;
    const RenTexture& second = countdown_ ? textures.elapsed : textures.remaining;
    // Filling starts three quarters of the way through the material list and wraps round. With 24
    // segments it begins at 18 and reaches index 0 at the seventh step.
    const std::uint32_t start = n - n / 4;
    for (std::uint32_t i = 0; i < n; ++i)
    {
        RenMaterial& material = (*materials)[(start + i) % n];
        const RenTexture& texture = i < k ? first : second;
        if (material.texture() == texture)
            continue;
        // The copied list may still share its materials with other clocks, so a material is made
        // unique before its texture changes.
        material.makeUnique();
        material.setTexture(texture);
    }
    pObject->overrideMaterials(0, materials);
}

string VLGuiCountdownTimer::toolTipText() const
{
    const double remaining = remainingTime();
    const auto minutes = static_cast<std::int64_t>(remaining / 60.0);
    // Fractions are cut off: 125.9 seconds gives 2 minutes and 125 % 60 = 5 seconds, written as
    // 05. Minutes are not wrapped into hours.
    const auto seconds = static_cast<std::int64_t>(remaining) % 60;
    // At least two digits.
    const std::string secondsText = (seconds < 10 ? "0" : "") + std::to_string(seconds);
    ctl_vector<string> arguments;
    arguments.push_back(string(std::to_string(minutes)));
    arguments.push_back(string(secondsText));
    return GuiResourceString(1007, arguments).text();
}

CtlCountedPtr<GuiToolTip> VLGuiCountdownTimer::toolTip()
{
    // One tooltip is reused as long as it lives, and update() keeps its text current. The raw
    // pointer does not keep it alive; toolTipDeleted() clears it so that the next call makes a new
    // one.
    if (!pToolTip_)
        pToolTip_ = new VLGuiToolTip(pClockEntity_, *pRoot_, *pToolTipItem_);
    pToolTip_->setOwner(this);
    pToolTip_->setText(toolTipText().view());
    return CtlCountedPtr<GuiToolTip>(pToolTip_);
}

void VLGuiCountdownTimer::toolTipDeleted()
{
    pToolTip_ = nullptr;
}

std::ostream& operator<<(std::ostream& out, const VLGuiCountdownTimer& timer)
{
    baseWriteDebugStart(out, "VLGuiCountdownTimer", &timer);
    baseWriteDebugEnd(out, "VLGuiCountdownTimer", &timer);
    return out;
}
