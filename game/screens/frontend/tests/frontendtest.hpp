#pragma once
// What the front end's tests share: where the menus' buttons are on the 640 x 480 screen (the
// dialogs of tools/gui/frontend.py, whose y runs up), a sequencer that notes each context it
// runs and the depth of the scaffold stack in every frame, and pixel tests.

#include "game/screens/core/contextsequencer.hpp"
#include "game/screens/core/dialogscaffoldstack.hpp"
#include "game/screens/core/tests/screenapp.hpp"

#include "gui/context.hpp"

#include <algorithm>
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
