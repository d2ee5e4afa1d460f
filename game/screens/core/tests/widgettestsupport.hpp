#pragma once
// What the widget tests share: the GUI sounds asked for, a listener that notes what it is told,
// the game's input event manager on a test clock, a tooltip provider that counts its tooltips, a
// command group that counts what nothing took, and pixel tests for the demo's widget art.

#include "game/screens/core/inputeventmanager.hpp"
#include "game/screens/core/notifyingwidget.hpp"
#include "game/screens/core/tooltip.hpp"
#include "game/screens/core/tooltipprovider.hpp"
#include "game/screens/core/widgetlistener.hpp"

#include "base/progressreporter.hpp"
#include "devices/time.hpp"
#include "gui/manager.hpp"
#include "gui/w4dcommandgroup.hpp"

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace widgettest
{
// The names of the GUI sounds played while it is installed as the error reporter: the screens'
// test process has no sound manager, so each sound asked for is reported by name.
class SoundLog : public BaseProgressReporter
{
public:
    SoundLog() { setErrorReporter(this); }
    ~SoundLog() override { clearErrorReporter(); }

    void information(const char* pText, int) override
    {
        // "Attempting to play '<name>' but the sound manager hasn't been initialised.\n"
        const std::string text(pText);
        const std::string::size_type open = text.find('\'');
        const std::string::size_type close = text.find('\'', open + 1);
        if (text.starts_with("Attempting to play") && close != std::string::npos)
            sounds.push_back(text.substr(open + 1, close - open - 1));
    }

    // How many times the sound was played since the last take.
    int take(const std::string& name)
    {
        const auto n = std::erase(sounds, name);
        return int(n);
    }

    std::vector<std::string> sounds;

protected:
    float doReport(float) override { return 1.0f; }
    void doRefresh() override {}
};

// Notes every notification; an action may run at each.
class Listener : public VLGuiWidgetListener
{
public:
    void widgetNotified(VLGuiNotifyingWidget* pWidget) override
    {
        told.push_back(pWidget);
        if (onNotified)
            onNotified(pWidget);
    }

    std::vector<VLGuiNotifyingWidget*> told;
    std::function<void(VLGuiNotifyingWidget*)> onNotified;
};

class TestClock : public DevTime
{
public:
    double time() const override { return now; }
    double now = 100.0;
};

// While it lives the game's input event manager times tooltips on its clock, with the game's
// delay of 0.5 s and duration of 4 s; the manager of the start-up, with its cursor, comes back
// after. Make it before the scaffolds of the test.
class TestClockInput
{
public:
    TestClockInput() : pStartup_(GuiManager::instance().inputEventManager())
    {
        pManager_ = new VLGuiInputEventManager(clock);
        pManager_->setCursor(pStartup_->cursor());
        pManager_->setToolTipDelay(0.5);
        pManager_->setToolTipDuration(4.0);
    }
    ~TestClockInput()
    {
        GuiManager::instance().setInputEventManager(pStartup_);
        delete pManager_;
    }
    TestClockInput(const TestClockInput&) = delete;
    TestClockInput& operator=(const TestClockInput&) = delete;

    VLGuiInputEventManager& manager() const { return *pManager_; }

    TestClock clock;

private:
    GuiInputEventManager* pStartup_;
    VLGuiInputEventManager* pManager_;
};

// What became of the tooltips a ToolTipProvider made: how many, how many were deleted, and how
// many of those still had an owner to tell.
struct ToolTipCounts
{
    int made = 0;
    int deleted = 0;
    int deletedWithOwner = 0;
};

class CountedToolTip : public VLGuiToolTip
{
public:
    CountedToolTip(W4dEntity* pOwner, const VLGuiScaffoldRootBase& root, const VLGuiDialogItemData& item,
                   const std::string& text, ToolTipCounts& counts)
        : VLGuiToolTip(pOwner, root, item), counts_(counts)
    {
        ++counts_.made;
        setText(text);
    }
    ~CountedToolTip() override
    {
        ++counts_.deleted;
        counts_.deletedWithOwner += hasOwner() ? 1 : 0;
    }

private:
    ToolTipCounts& counts_;
};

// Makes counted tooltips of the item and the text beside the asking widget's entity.
class ToolTipProvider : public VLGuiToolTipProvider
{
public:
    ToolTipProvider(const VLGuiScaffoldRootBase& root, const VLGuiDialogItemData& item, std::string text)
        : root_(root), item_(item), text_(std::move(text))
    {
    }

    VLGuiToolTip* createToolTip(GuiCursorTarget* pWidget, W4dEntity* pEntity) override
    {
        pAsking = pWidget;
        pBeside = pEntity;
        return new CountedToolTip(pEntity, root_, item_, text_, counts);
    }

    ToolTipCounts counts;
    GuiCursorTarget* pAsking = nullptr;
    W4dEntity* pBeside = nullptr;

private:
    const VLGuiScaffoldRootBase& root_;
    const VLGuiDialogItemData& item_;
    std::string text_;
};

// Counts the key events that nothing in the dialog took.
class CountingGroup : public GuiW4dCommandGroup
{
public:
    int unhandled = 0;

protected:
    bool unhandledKeyEvent(const DevKeyEvent&, bool&) override
    {
        ++unhandled;
        return false;
    }
};

// Each channel of the pixel within the tolerance: widget art goes through 16-bit textures and
// the plates' texels vary by up to 6 around their colour.
inline bool within(std::uint32_t pixel, int r, int g, int b, int tolerance)
{
    const int pr = int(pixel >> 16 & 0xFF), pg = int(pixel >> 8 & 0xFF), pb = int(pixel & 0xFF);
    return std::abs(pr - r) <= tolerance && std::abs(pg - g) <= tolerance && std::abs(pb - b) <= tolerance;
}

struct Rgb
{
    int r, g, b;
};

// Within the tolerance of the art's 16-bit textures.
inline bool within(std::uint32_t pixel, const Rgb& colour)
{
    return within(pixel, colour.r, colour.g, colour.b, 6);
}

inline std::string rgb(std::uint32_t pixel)
{
    return "(" + std::to_string(pixel >> 16 & 0xFF) + ", " + std::to_string(pixel >> 8 & 0xFF) + ", " +
           std::to_string(pixel & 0xFF) + ")";
}
} // namespace widgettest
