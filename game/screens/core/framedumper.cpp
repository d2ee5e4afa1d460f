/*
 * Turns a chain of key presses into numbered screen captures, as a two-state machine held by one
 * shared instance. checkKeys moves it between stopped and dumping, and dumpFrame writes a picture
 * only while it is dumping. The file name comes from the series letter and frame number, which
 * move on when a series ends, so they are already set for the next start.
 */
#include "game/screens/core/framedumper.hpp"

#include "base/debugprint.hpp"
#include "devices/keyboard.hpp"
#include "render/device.hpp"
#include "system/pathname.hpp"

#include "platform/system/userfolders.hpp"

#include <cstdio>
#include <ostream>

namespace
{
constexpr std::int32_t homeKey = 199;
constexpr std::int32_t endKey = 207;
} // namespace

VLGuiFrameDumper& VLGuiFrameDumper::instance()
{
    static VLGuiFrameDumper dumper;
    return dumper;
}

void VLGuiFrameDumper::checkKeys()
{
    const DevKeyboard& keyboard = DevKeyboard::instance();
    if (stopped_)
    {
        if (keyboard.rawKeyPressed(homeKey) && keyboard.rawShiftPressed() && keyboard.rawCtrlPressed() &&
            keyboard.rawAltPressed())
            stopped_ = false;
    }
    else if (keyboard.rawKeyPressed(endKey))
    {
        stopped_ = true;
        // The number returns to 1 even at 'Z', so a further series begins at vl2Z0001.tga again.
        if (seriesLetter_ != 'Z')
            ++seriesLetter_;
        frameNumber_ = 1;
    }
}

void VLGuiFrameDumper::dumpFrame()
{
    if (stopped_)
        return;
    RenDevice* pDevice = RenDevice::current();
    if (!pDevice)
        return;
    const std::filesystem::path path = platform::system::dataFolder() / "screenshots" / fileName().c_str();
    pDevice->captureScreen(SysPathName(std::string_view(path.string())));
    // Reached only when a device took the capture, so a frame without one leaves no gap in the
    // numbers.
    ++frameNumber_;
}

string VLGuiFrameDumper::fileName() const
{
    return fileName(seriesLetter_, frameNumber_);
}

string VLGuiFrameDumper::fileName(char seriesLetter, int frameNumber)
{
    char name[32];
    std::snprintf(name, sizeof name, "vl2%c%04d.tga", seriesLetter, frameNumber);
    return name;
}

std::ostream& operator<<(std::ostream& out, const VLGuiFrameDumper& dumper)
{
    baseWriteDebugStart(out, "VLGuiFrameDumper", &dumper);
    out << (dumper.stopped_ ? "stopped" : "dumping") << " series " << dumper.seriesLetter_ << " frame "
        << dumper.frameNumber_ << std::endl;
    baseWriteDebugEnd(out, "VLGuiFrameDumper", &dumper);
    return out;
}
