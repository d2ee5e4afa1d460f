/*
 * Shows a text file on a scroll and holds the camera still until the player dismisses it. The
 * constructor starts the timer, builds the scaffold and scroll, loads the text and suspends camera
 * motion; update then polls the clock and the input devices until it sets finished_ and resumes
 * the motion. Suspending and resuming are meant as a pair, so the resume sits behind the finished_
 * check and runs once.
 */
#include "game/screens/campaign/ingamescrolldisplay.hpp"

#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogdatarepository.hpp"
#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/core/scroll.hpp"
#include "game/screens/core/widgetproperties.hpp"
#include "game/screens/frontend/menucontext.hpp"

#include "game/logic/cameras/cameras.hpp"

#include "devices/keyboard.hpp"
#include "devices/mouse.hpp"
#include "system/datafile.hpp"
#include "system/pathname.hpp"

#include <charconv>
#include <cmath>
#include <istream>
#include <vector>

namespace
{
constexpr bool DRIVES_WORLD_CLOCK = true;

// "DismissDelay" when it reads whole as a number of at least the minimum; else the default.
double dismissDelayOf(const VLGuiDialogItemData& item)
{
    const string value = vlGuiFirstValue(item, "DismissDelay");
    double delay = 0.0;
    const char* pEnd = value.c_str() + value.size();
    const auto [pStop, error] = std::from_chars(value.c_str(), pEnd, delay);
    // "2.5" gives 2.5. "2.5s" stops before the end and gives the default 2.0, as does "0.05": a
    // value below the minimum is replaced by the default, not raised to 0.1. The finite check is
    // needed because from_chars also accepts "inf" and "nan".
    if (value.empty() || error != std::errc() || pStop != pEnd || !std::isfinite(delay) ||
        delay < VLGuiIngameScrollDisplay::minimumDismissDelay)
        return VLGuiIngameScrollDisplay::defaultDismissDelay;
    return delay;
}
} // namespace

VLGuiIngameScrollDisplay::VLGuiIngameScrollDisplay(std::string_view dialogName, const SysPathName& textFile)
    : VLGuiIngameScrollDisplay(dialogName, textFile, physRealTimeSource())
{
}

VLGuiIngameScrollDisplay::VLGuiIngameScrollDisplay(std::string_view dialogName, const SysPathName& textFile,
                                                   const DevTime& clock)
    : timer_(&clock)
{
    const VLGuiDialogData& dialog = VLGuiDialogDataRepository::instance().dialogData(dialogName);
    pScaffold_ = std::make_unique<VLGuiDialogScaffold>(dialog, DRIVES_WORLD_CLOCK);
    pScaffold_->hide();
    const VLGuiDialogItemData& item = dialog.itemData("Scroll");
    dismissDelay_ = dismissDelayOf(item);
    pScroll_ = new VLGuiScroll(item, pScaffold_->root());
    text_ = readText(textFile);
    pScroll_->setText(text_.view());
    // Comes last, so an exception earlier in the constructor does not leave the camera suspended.
    VLLogCameras::instance().suspendMotionControl();
}

VLGuiIngameScrollDisplay::~VLGuiIngameScrollDisplay()
{
    // The scaffold is the first member and would otherwise go last; the reset removes it while the
    // text and timer still exist. pScroll_ belongs to its root and is not deleted separately.
    pScaffold_.reset();
}

void VLGuiIngameScrollDisplay::update()
{
    if (finished_)
        return;
    // At exactly the delay it still waits. Input is not looked at before then, so an early press
    // is not remembered.
    if (timer_.time() - timer_.startTime() <= dismissDelay_)
        return;
    const DevMouse& mouse = DevMouse::instance();
    if (DevKeyboard::instance().anyKeyPressed() || mouse.leftButtonPressed() || mouse.rightButtonPressed())
    {
        finished_ = true;
        VLLogCameras::instance().resumeMotionControl();
    }
}

string VLGuiIngameScrollDisplay::readText(const SysPathName& textFile)
{
    const std::unique_ptr<std::istream> pStream = sysOpenDataFile(textFile);
    std::vector<char> bytes(maximumTextBytes);
    pStream->read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // gcount() gives the bytes really read, so a file shorter than the buffer yields just its own
    // content.
    const std::string_view content(bytes.data(), static_cast<std::size_t>(pStream->gcount()));
    // Lines are kept whole; a line feed ends a line, and the last line needs none.
    std::string_view rest = content;
    // Only one line feed is dropped: "a\nb\n" becomes "a\nb", while "a\n\n" keeps its empty line
    // as "a\n".
    if (!rest.empty() && rest.back() == '\n')
        rest.remove_suffix(1);
    return string(rest);
}

std::ostream& operator<<(std::ostream& out, const VLGuiIngameScrollDisplay&)
{
    vlGuiWriteBareDebug(out, "VLGuiIngameScrollDisplay");
    return out;
}
