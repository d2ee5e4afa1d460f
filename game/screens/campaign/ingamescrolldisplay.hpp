#pragma once
// VLGuiIngameScrollDisplay: a scroll that a campaign battle's script shows over the paused battle.
// It shows its dialog's "Scroll" with the text of a file and keeps the camera still until the
// player dismisses it: once more than the dismiss delay has passed since the screen was built, any
// key or the left or right mouse button down finishes it and the camera moves again. The delay is
// 2 s of real time, or the item's "DismissDelay" when that reads as a number of at least 0.1.
//
// The text is read from the packed archive while it is in use, else from the disk: its lines
// whole, joined by line feeds, of at most the first 64 KiB of the file; a file that cannot be read
// gives an empty scroll.

#include "gui/updateresponder.hpp"

#include "containers/string.hpp"
#include "simulation/timesources.hpp"

#include <cstddef>
#include <iosfwd>
#include <memory>
#include <string_view>

class DevTime;
class SysPathName;
class VLGuiDialogScaffold;
class VLGuiScroll;

class VLGuiIngameScrollDisplay : public GuiUpdateResponder
{
public:
    static constexpr double defaultDismissDelay = 2.0;
    static constexpr double minimumDismissDelay = 0.1;
    static constexpr std::size_t maximumTextBytes = 64 * 1024;

    // The delay runs on the real-time clock.
    VLGuiIngameScrollDisplay(std::string_view dialogName, const SysPathName& textFile);
    // The delay runs on the given clock, which outlives the screen (tests).
    VLGuiIngameScrollDisplay(std::string_view dialogName, const SysPathName& textFile, const DevTime& clock);
    ~VLGuiIngameScrollDisplay() override;

    string name() const override { return "VLGuiIngameScrollDisplay"; }
    void update() override;

    bool isFinished() const { return finished_; }
    double dismissDelay() const { return dismissDelay_; }
    const VLGuiScroll& scroll() const { return *pScroll_; }
    // The text as read, before the scroll wraps it.
    const string& text() const { return text_; }
    VLGuiDialogScaffold& scaffold() const { return *pScaffold_; }

    // The scroll's text of the file, as the screen reads it.
    static string readText(const SysPathName& textFile);

    friend std::ostream& operator<<(std::ostream& out, const VLGuiIngameScrollDisplay& display);

private:
    std::unique_ptr<VLGuiDialogScaffold> pScaffold_;
    bool finished_ = false;
    PhysTimer timer_;
    double dismissDelay_ = defaultDismissDelay;
    string text_;
    // The scaffold root's.
    VLGuiScroll* pScroll_ = nullptr;
};
