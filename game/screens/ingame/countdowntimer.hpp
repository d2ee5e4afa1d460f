#pragma once
// VLGuiCountdownTimer: a clock on a screen that runs down a time limit. Its face, a copy of the
// model "portmanteauclock" (a fan of segments, see panelmeshes.hpp), shows the share of the
// total period gone by as segments of the remaining and the elapsed texture, refreshed at most
// once per "UpdateInterval" seconds of its clock; its tooltip tells the minutes and seconds left
// (string 1007). When the time runs out it tells its listeners once and then stands still until
// restart; a listener may delete it from that notification.
//
// The icon item gives "UpdateInterval" (seconds, 0 when absent: every frame),
// "TimeRemainingTextureFileName", "TimeElapsedTextureFileName" and "Countdown" (present: the face
// shows what remains rather than what has passed). The two segment textures are made once a run,
// from the names of the first timer that refreshes its face, and shared by every timer.
//
// Clock kinds: 0 and 3 real time, 1 simulation time, 2 the pausable real time that the battle's
// pause stops. A test may give the timer a clock of its own instead.
//
// The face takes a mesh of its own, so that two clocks never move each other's vertices. A face
// whose segment count the wedge table does not serve (under 2 or over 24) is left as modelled,
// with one warning.

#include "game/screens/core/notifyingwidget.hpp"
#include "game/screens/core/tooltipowner.hpp"

#include "gui/cursortarget.hpp"
#include "gui/updateresponder.hpp"

#include "containers/string.hpp"

#include <cstdint>
#include <iosfwd>
#include <memory>

class DevTime;
class GuiCommandGroup;
class GuiW4dBoundedIdMapper;
class GuiW4dCommandGroup;
class GuiW4dCursorTarget;
class VLGuiDialogItemData;
class VLGuiNotifyingWidgetHelper;
class VLGuiScaffoldRootBase;
class VLGuiToolTip;
class W4dEntity;

class VLGuiCountdownTimer : public VLGuiNotifyingWidget,
                            public VLGuiToolTipOwner,
                            public GuiCursorTarget,
                            public GuiUpdateResponder
{
public:
    // Picked through a record of the screen's command group.
    VLGuiCountdownTimer(const VLGuiDialogItemData& iconItem, const VLGuiDialogItemData& toolTipItem,
                        const VLGuiScaffoldRootBase& root, double limit, double total, std::int32_t clockKind,
                        GuiW4dCommandGroup& commandGroup, const DevTime* pTestClock = nullptr);
    // Picked through an id of the heads-up id mapper stored as the clock's client data.
    VLGuiCountdownTimer(const VLGuiDialogItemData& iconItem, const VLGuiDialogItemData& toolTipItem,
                        const VLGuiScaffoldRootBase& root, double limit, double total, std::int32_t clockKind,
                        GuiCommandGroup& commandGroup, GuiW4dBoundedIdMapper& idMapper,
                        const DevTime* pTestClock = nullptr);
    ~VLGuiCountdownTimer() override;

    string name() const override { return "VLGuiCountdownTimer"; }

    // Never negative.
    double remainingTime() const;
    double total() const { return total_; }
    bool hasExpired() const { return expired_; }
    // Runs again for the limit from now, the face refreshed at once; the total stays.
    void restart(double limit);

    void addListener(VLGuiWidgetListener* pListener) override;
    void removeListener(VLGuiWidgetListener* pListener) override;

    void update() override;
    CtlCountedPtr<GuiToolTip> toolTip() override;
    void toolTipDeleted() override;

    W4dEntity& clockEntity() const { return *pClockEntity_; }
    // The boundary index of the last face refresh (0 before one).
    std::uint32_t lastBoundary() const { return lastBoundary_; }
    // The times the face was refreshed.
    std::uint32_t refreshCount() const { return refreshCount_; }
    // "m:ss left" as the tooltip shows it.
    string toolTipText() const;

    friend std::ostream& operator<<(std::ostream& out, const VLGuiCountdownTimer& timer);

protected:
    bool doProcessKeyEvent(const DevKeyEvent&) override { return false; }

private:
    VLGuiCountdownTimer(const VLGuiDialogItemData& iconItem, const VLGuiDialogItemData& toolTipItem,
                        const VLGuiScaffoldRootBase& root, double limit, double total, std::int32_t clockKind,
                        GuiCommandGroup& commandGroup, const DevTime* pTestClock);
    void refreshFace();

    std::unique_ptr<VLGuiNotifyingWidgetHelper> pNotifier_;
    W4dEntity* pClockEntity_ = nullptr;
    double limit_;
    double total_;
    const DevTime* pClock_;
    double startTime_;
    bool expired_ = false;
    double lastRefreshTime_ = -1000.0;
    bool countdown_;
    double updateInterval_ = 0.0;
    string remainingTextureName_;
    string elapsedTextureName_;
    VLGuiToolTip* pToolTip_ = nullptr;
    const VLGuiScaffoldRootBase* pRoot_;
    const VLGuiDialogItemData* pToolTipItem_;
    std::unique_ptr<GuiW4dCursorTarget> pW4dCursorTarget_;
    GuiW4dCommandGroup* pCommandGroup_ = nullptr;
    GuiW4dBoundedIdMapper* pIdMapper_ = nullptr;
    std::uint32_t pickId_ = 0;
    bool faceEditable_ = false;
    std::uint32_t lastBoundary_ = 0;
    std::uint32_t refreshCount_ = 0;
};
