// Tooltips of animated push buttons on the game's input event manager with a test clock: when
// they show and go, where they stand, the sound they make, and the link to their owner whichever
// of the two goes first.

#include "game/screens/core/animatedpushbutton.hpp"
#include "game/screens/core/dialogart.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogdatarepository.hpp"
#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/core/tests/screenapp.hpp"
#include "game/screens/core/tests/widgettestsupport.hpp"
#include "game/screens/core/tooltip.hpp"
#include "game/screens/core/tooltipowner.hpp"
#include "game/screens/core/tooltipprovider.hpp"

#include "maths/point2d.hpp"
#include "maths/transform2d.hpp"
#include "maths/transform3d.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using screentest::ScreenApp;

namespace
{
const VLGuiDialogData& widgets()
{
    return VLGuiDialogDataRepository::instance().dialogData("Widget_Test");
}

// Makes Widget_Test's "Tooltip" for the asking widget's entity.
class Provider : public widgettest::ToolTipProvider
{
public:
    explicit Provider(const VLGuiScaffoldRootBase& root)
        : widgettest::ToolTipProvider(root, widgets().itemData("Tooltip"), "A tooltip")
    {
    }
};

// Widget_Test's backdrop and its button, the plate 128 x 32 about (320, 320) on the screen.
struct TestScreen
{
    TestScreen()
        : scaffold(widgets(), true), pButton(new VLGuiAnimatedPushButton(widgets(), "Test_Button", scaffold))
    {
        new VLGuiDialogArt(widgets().itemData("Backdrop"), scaffold.root());
    }

    VLGuiDialogScaffold scaffold;
    VLGuiAnimatedPushButton* pButton;
};

// The box of the board's border pixels on the screen (board_b.tga); empty when none shows.
struct Box
{
    int left = 1 << 20, top = 1 << 20, right = -1, bottom = -1;
    bool empty() const { return right < 0; }
};

Box board(const std::string& picture)
{
    const rentest::Frame frame = screentest::picture(picture);
    Box box;
    for (std::uint32_t y = 0; y < frame.height; ++y)
        for (std::uint32_t x = 0; x < frame.width; ++x)
            if (rentest::near(frame.at(x, y), 200, 190, 150))
            {
                box.left = std::min(box.left, int(x));
                box.right = std::max(box.right, int(x));
                box.top = std::min(box.top, int(y));
                box.bottom = std::max(box.bottom, int(y));
            }
    return box;
}
} // namespace

TEST(VLGuiToolTip, ShowsFromTheDelayToItsEndWhileThePointerRestsAndFollowsItsOwner)
{
    screentest::runScreen([](ScreenApp& app) {
        widgettest::TestClockInput input;
        widgettest::SoundLog sounds;
        TestScreen screen;
        Provider provider(screen.scaffold.root());
        widgettest::TestClock& clock = input.clock;

        // The pointer comes to rest on the button's right end: the focus sound, no tooltip yet.
        app.moveMouse(366, 330);
        app.frames(2);
        double restStart = clock.now;
        EXPECT_EQ(sounds.take("select"), 1) << "the focus";
        clock.now = restStart + 0.49;
        app.frames(2);
        EXPECT_EQ(provider.counts.made, 0) << "at 0.49 s";
        EXPECT_TRUE(board("tooltip_none_at_0_49").empty());

        clock.now = restStart + 0.5;
        app.frame();
        EXPECT_EQ(provider.counts.made, 1) << "at 0.5 s";
        EXPECT_EQ(provider.pAsking, static_cast<GuiCursorTarget*>(screen.pButton));
        EXPECT_EQ(sounds.take("select"), 1) << "Tooltip_Sound, as it is made";
        app.frame();
        // 48 pixels above the button's point (320, 320), the text hanging below it.
        const Box shown = board("tooltip_at_0_5");
        ASSERT_FALSE(shown.empty());
        EXPECT_NEAR((shown.left + shown.right) / 2.0, 320, 2);
        EXPECT_LE(shown.top, 272);
        EXPECT_GT(shown.bottom, 272);
        EXPECT_LT(shown.bottom, 304) << "clear of the button's plate";

        // The owner moves 10 pixels left, still under the pointer: the tooltip goes with it.
        VLGuiScaffoldRoot& root = screen.scaffold.root();
        W4dEntity& frame = screen.pButton->frameEntity();
        frame.localTransform(root.itemTransform(MexTransform2d(MexPoint2d(310, 160)), 3));
        app.frames(2);
        const Box moved = board("tooltip_with_its_owner_moved");
        EXPECT_NEAR(moved.left, shown.left - 10, 1);
        EXPECT_NEAR(moved.right, shown.right - 10, 1);
        EXPECT_EQ(moved.top, shown.top);
        EXPECT_EQ(provider.counts.made, 1) << "the same tooltip";

        clock.now = restStart + 4.5;
        app.frames(2);
        EXPECT_EQ(provider.counts.deleted, 0) << "at 4.5 s";
        clock.now = restStart + 4.51;
        app.frames(2);
        EXPECT_EQ(provider.counts.deleted, 1) << "after 4.5 s";
        EXPECT_TRUE(board("tooltip_gone_after_4_5").empty());
        clock.now = restStart + 10;
        app.frames(2);
        EXPECT_EQ(provider.counts.made, 1) << "none again while the pointer stays";

        // A new rest on the button: the button forgot the deleted tooltip and asks for a new one,
        // which goes when the pointer leaves.
        app.moveMouse(356, 330);
        app.frames(2);
        restStart = clock.now;
        clock.now = restStart + 0.5;
        app.frames(2);
        EXPECT_EQ(provider.counts.made, 2);
        EXPECT_FALSE(board("tooltip_again").empty());
        EXPECT_EQ(sounds.take("select"), 1);
        app.moveMouse(600, 440);
        app.frames(2);
        EXPECT_EQ(provider.counts.deleted, 2) << "the pointer left";
        EXPECT_TRUE(board("tooltip_gone_with_the_pointer").empty());

        // The button goes while its tooltip shows: the tooltip goes too, calling nothing.
        app.moveMouse(366, 330);
        app.frames(2);
        clock.now += 0.5;
        app.frames(2);
        ASSERT_EQ(provider.counts.made, 3);
        delete screen.pButton;
        EXPECT_EQ(provider.counts.deleted, 3);
        clock.now += 0.5;
        app.frames(2);
        EXPECT_EQ(provider.counts.made, 3);
    });
}

TEST(VLGuiToolTip, AButtonThatNeverMetAProviderShowsNone)
{
    screentest::runScreen([](ScreenApp& app) {
        widgettest::TestClockInput input;
        TestScreen screen;
        app.moveMouse(366, 330);
        app.frames(2);
        input.clock.now += 1.0;
        app.frames(2);
        EXPECT_TRUE(board("button_without_a_provider").empty());
    });
}

namespace
{
class Owner : public VLGuiToolTipOwner
{
public:
    explicit Owner(VLGuiToolTip* pToolTip, int& told) : pToolTip_(pToolTip), told_(told) { pToolTip->setOwner(this); }
    ~Owner() override
    {
        if (pToolTip_)
            pToolTip_->clearOwner();
    }
    void toolTipDeleted() override
    {
        ++told_;
        pToolTip_ = nullptr;
    }

private:
    VLGuiToolTip* pToolTip_;
    int& told_;
};
} // namespace

TEST(VLGuiToolTip, TellsItsOwnerOnceWhenDeletedAndNothingOnceTheOwnerWent)
{
    screentest::runScreen([](ScreenApp&) {
        VLGuiScaffoldRoot root(widgets());
        W4dEntity* pOwnerEntity = new W4dEntity(root.rootEntity(), MexTransform3d());
        const VLGuiDialogItemData& item = widgets().itemData("Tooltip");

        int told = 0;
        auto* pToolTip = new VLGuiToolTip(pOwnerEntity, root, item);
        pToolTip->setText("Two words");
        EXPECT_EQ(pToolTip->text(), "Two words");
        EXPECT_EQ(pToolTip->pParent(), pOwnerEntity);
        Owner owner(pToolTip, told);
        delete pToolTip;
        EXPECT_EQ(told, 1);

        // The owner goes first: the later deletion calls no one.
        pToolTip = new VLGuiToolTip(pOwnerEntity, root, item);
        auto* pGone = new Owner(pToolTip, told);
        delete pGone;
        EXPECT_FALSE(pToolTip->hasOwner());
        delete pToolTip;
        EXPECT_EQ(told, 1);
    });
}
