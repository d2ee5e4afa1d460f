// The listeners of a widget: told once each, in the order added, from a copy of the set.

#include "game/screens/core/notifyingwidget.hpp"
#include "game/screens/core/notifyingwidgethelper.hpp"
#include "game/screens/core/widgetlistener.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{
// Forwards to its helper as a real widget would. The helper is public because the two overrides
// return nothing, while the tests also check what the helper's own calls return.
class Widget : public VLGuiNotifyingWidget
{
public:
    void addListener(VLGuiWidgetListener* pListener) override { listeners.addListener(pListener); }
    void removeListener(VLGuiWidgetListener* pListener) override { listeners.removeListener(pListener); }
    void use() { listeners.notifyListeners(this); }

    VLGuiNotifyingWidgetHelper listeners;
};

// Writes its letter before it runs onNotified, so the log shows the order of the calls even when
// the action changes the set of listeners.
class Listener : public VLGuiWidgetListener
{
public:
    Listener(std::string* pLog, char name) : pLog_(pLog), name_(name) {}
    void widgetNotified(VLGuiNotifyingWidget* pWidget) override
    {
        *pLog_ += name_;
        lastWidget = pWidget;
        if (onNotified)
            onNotified();
    }

    std::function<void()> onNotified;
    VLGuiNotifyingWidget* lastWidget = nullptr;

private:
    std::string* pLog_;
    char name_;
};
} // namespace

TEST(WidgetListeners, AddedTwiceToldOnceInTheOrderAdded)
{
    std::string log;
    Widget widget;
    // Made in an order unlike their addresses' order.
    Listener c(&log, 'c'), a(&log, 'a'), b(&log, 'b');
    EXPECT_TRUE(widget.listeners.addListener(&b));
    EXPECT_TRUE(widget.listeners.addListener(&c));
    // The refused second add also leaves b in its first place, so the log starts with b.
    EXPECT_FALSE(widget.listeners.addListener(&b));
    widget.addListener(&a);
    widget.use();
    EXPECT_EQ(log, "bca");
    EXPECT_EQ(a.lastWidget, &widget);
    EXPECT_EQ(widget.listeners.removeListener(&c), 1u);
    EXPECT_EQ(widget.listeners.removeListener(&c), 0u);
    widget.use();
    // The log is never cleared: "bca" from the first use, then "ba" now that c is gone.
    EXPECT_EQ(log, "bcaba");
}

TEST(WidgetListeners, ChangesDuringANotificationTakeEffectAtTheNext)
{
    std::string log;
    Widget widget;
    Listener first(&log, '1'), leaving(&log, 'L'), last(&log, '3'), newcomer(&log, 'N');
    for (Listener* pListener : {&first, &leaving, &last})
        widget.addListener(pListener);
    leaving.onNotified = [&] {
        widget.removeListener(&leaving);
        widget.addListener(&newcomer);
    };
    widget.use();
    // The last listener is told although the set changed before its turn, and the newcomer is not
    // told yet.
    EXPECT_EQ(log, "1L3");
    widget.use();
    // The second round adds "13N": L has gone and N stands at the end.
    EXPECT_EQ(log, "1L313N");
}
