// The deferred deletion: what is handed over goes at the next GUI update, the last first, and what
// a deletion hands over waits for the update after.

#include "game/screens/core/deferreddeletion.hpp"

#include "gui/manager.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
class Noted
{
public:
    Noted(std::string name, std::vector<std::string>& log, Noted* pHandsOver = nullptr)
        : name_(std::move(name)), log_(log), pHandsOver_(pHandsOver)
    {
    }
    virtual ~Noted()
    {
        log_.push_back(name_);
        if (pHandsOver_)
            VLGuiDeferredDeletion::deleteLater(pHandsOver_);
    }

private:
    std::string name_;
    std::vector<std::string>& log_;
    Noted* pHandsOver_;
};
} // namespace

TEST(VLGuiDeferredDeletion, DeletesAtTheNextUpdateTheLastHandedOverFirst)
{
    std::vector<std::string> log;
    VLGuiDeferredDeletion::deleteLater(new Noted("first", log));
    VLGuiDeferredDeletion::deleteLater(new Noted("second", log, new Noted("handed over while deleting", log)));
    VLGuiDeferredDeletion::deleteLater(new Noted("third", log));
    EXPECT_EQ(VLGuiDeferredDeletion::instance().pendingCount(), 3u);
    EXPECT_TRUE(log.empty()) << "nothing before the update";

    GuiManager::instance().update();
    EXPECT_EQ(log, (std::vector<std::string>{"third", "second", "first"}));
    EXPECT_EQ(VLGuiDeferredDeletion::instance().pendingCount(), 1u);
    GuiManager::instance().update();
    EXPECT_EQ(log.back(), "handed over while deleting");
    EXPECT_EQ(VLGuiDeferredDeletion::instance().pendingCount(), 0u);
}
