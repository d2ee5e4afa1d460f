#pragma once
// What the front end's tests share: where the menus' buttons are on the 640 x 480 screen (the
// dialogs of tools/gui/frontend.py, whose y runs up), a sequencer that notes each context it
// runs and the depth of the scaffold stack in every frame, and pixel tests.

#include "game/screens/core/contextsequencer.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogdatarepository.hpp"
#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/dialogscaffoldstack.hpp"
#include "game/screens/core/messagedisplay.hpp"
#include "game/screens/core/nudgeslider.hpp"
#include "game/screens/core/slider.hpp"
#include "game/screens/core/valueslider.hpp"
#include "game/screens/core/tests/screenapp.hpp"

#include "gui/context.hpp"
#include "maths/line2d.hpp"
#include "maths/point2d.hpp"
#include "maths/transform2d.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace frontendtest
{
struct Spot
{
    int x, y;
};

// A point of a button's plate beside its caption, in window pixels.
constexpr Spot NEW_GAME{220, 180}, LOAD_GAME{220, 234}, QUICK_BATTLE{220, 288}, OPTIONS{220, 342}, QUIT{220, 396};
constexpr Spot SINGLE_PLAYER{150, 180}, MULTIPLAYER{150, 234}, CANCEL{150, 360};
// The yes/no popup's buttons (tools/gui/core.py).
constexpr Spot YES{190, 292}, NO{350, 292};

// Spots read from the demo's dialog data, so that a moved item is still found: a dialog point in
// window pixels (the dialog's y runs up from the foot of its 480 high viewport).
inline Spot windowSpot(float x, float y)
{
    return {int(std::lround(x)), int(std::lround(480.0f - y))};
}

inline const VLGuiDialogItemData& dialogItem(const char* pDialog, const char* pTag)
{
    return VLGuiDialogDataRepository::instance().dialogData(pDialog).itemData(pTag);
}

inline float itemNumber(const VLGuiDialogItemData& data, const char* pName, std::size_t index)
{
    return std::stof(data.property(pName).at(index).c_str());
}

// The middle of a list box's entry, by its frame: the entries of 16 pixels run down from under the
// frame's top gutter of 6.
inline Spot listEntrySpot(const char* pDialog, const char* pFrameTag, int entry)
{
    const VLGuiDialogItemData& frame = dialogItem(pDialog, pFrameTag);
    const MexPoint2d centre = frame.position().position();
    const float width = itemNumber(frame, "Width", 0), height = itemNumber(frame, "Height", 0);
    return windowSpot(centre.x() - width / 2.0f + 46.0f, centre.y() + height / 2.0f - 14.0f - 16.0f * float(entry));
}

// The point of a slider's groove at the fraction of its length.
inline Spot sliderSpot(const char* pDialog, const char* pSliderTag, float fraction)
{
    const VLGuiDialogItemData& slider = dialogItem(pDialog, pSliderTag);
    const float x0 = itemNumber(slider, "Min_Position", 0), y0 = itemNumber(slider, "Min_Position", 1);
    const float x1 = itemNumber(slider, "Max_Position", 0), y1 = itemNumber(slider, "Max_Position", 1);
    return windowSpot(x0 + (x1 - x0) * fraction, y0 + (y1 - y0) * fraction);
}

// A slider's upper nudge button, just past the high end of its groove.
inline Spot upperNudgeSpot(const char* pDialog, const char* pSliderTag)
{
    const VLGuiDialogItemData& slider = dialogItem(pDialog, pSliderTag);
    return windowSpot(itemNumber(slider, "Max_Position", 0) + 10.0f, itemNumber(slider, "Max_Position", 1));
}

inline Spot lowerNudgeSpot(const char* pDialog, const char* pSliderTag)
{
    const VLGuiDialogItemData& slider = dialogItem(pDialog, pSliderTag);
    return windowSpot(itemNumber(slider, "Min_Position", 0) - 10.0f, itemNumber(slider, "Min_Position", 1));
}

// How far one click of a nudge button moves the slider's thumb along its groove, in pixels of the
// 640 x 480 window: the upper button's, or the lower one's when the thumb is at the high end.
inline double nudgedPixels(screentest::ScreenApp& app, const VLGuiValueSlider& slider, const char* pDialog,
                           const char* pSliderTag)
{
    const VLGuiSlider& groove = slider.nudgeSlider().slider();
    const double before = groove.value();
    const Spot spot = before < 1.0 ? upperNudgeSpot(pDialog, pSliderTag) : lowerNudgeSpot(pDialog, pSliderTag);
    app.click(spot.x, spot.y);
    app.frames(3);
    app.moveMouse(630, 470);
    app.frames(2);
    return std::fabs(groove.value() - before) * groove.line().length();
}

// Runs the contexts from the first on, once a frame of the game GUI: the names of the contexts in
// the order they ran, and the deepest scaffold stack seen at the end of any frame.
class Flow : public screentest::FrameResponder
{
public:
    Flow(GuiContext* pFirst, screentest::ScreenApp& app)
        : FrameResponder([this] { noteFrame(); }), sequencer_(pFirst, &app), app_(app)
    {
        noteFrame();
    }

    // Frames until the current context is the named one, at most the bound of frames.
    bool runUntil(const std::string& name, int bound = 2000)
    {
        for (int i = 0; i < bound && current() != name; ++i)
            app_.frame();
        // The change came after this frame's note.
        noteFrame();
        return current() == name;
    }

    std::string current() const
    {
        return sequencer_.hasContext() ? std::string(sequencer_.context()->name().c_str()) : std::string();
    }
    const VLGuiContextSequencer& sequencer() const { return sequencer_; }

    std::vector<std::string> names;
    std::size_t deepestStack = 0;
    int frames = 0;
    std::function<void()> onFrame;

private:
    void noteFrame()
    {
        ++frames;
        const std::string name = current();
        if (names.empty() || names.back() != name)
            names.push_back(name);
        deepestStack = std::max(deepestStack, VLGuiDialogScaffoldStack::instance().size());
        if (onFrame)
            onFrame();
    }

    VLGuiContextSequencer sequencer_;
    screentest::ScreenApp& app_;
};

// The top message display's text, its lines joined by spaces, once the notice is added and two
// frames have run; empty without a display.
inline std::string shownNotice(screentest::ScreenApp& app, const std::string& notice)
{
    VLGuiMessageDisplay* pDisplay = VLGuiMessageDisplay::topDisplay();
    if (!pDisplay || !pDisplay->addMessage(notice))
        return std::string();
    app.frames(2);
    std::string shown(pDisplay->shownText().c_str());
    std::replace(shown.begin(), shown.end(), '\n', ' ');
    return shown;
}

inline int channel(std::uint32_t pixel, int shift)
{
    return int(pixel >> shift & 0xFF);
}

// The largest difference of a channel between two pixels.
inline int difference(std::uint32_t a, std::uint32_t b)
{
    return std::max({std::abs(channel(a, 16) - channel(b, 16)), std::abs(channel(a, 8) - channel(b, 8)),
                     std::abs(channel(a, 0) - channel(b, 0))});
}

inline int brightness(std::uint32_t pixel)
{
    return channel(pixel, 16) + channel(pixel, 8) + channel(pixel, 0);
}

inline std::string rgb(std::uint32_t pixel)
{
    return "(" + std::to_string(channel(pixel, 16)) + ", " + std::to_string(channel(pixel, 8)) + ", " +
           std::to_string(channel(pixel, 0)) + ")";
}
} // namespace frontendtest
