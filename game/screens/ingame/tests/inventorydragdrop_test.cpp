// Inventory drag and drop on its test dialog, driven with the mouse: objects moved between slots,
// written back in slot order, thrown in the bin, given to characters through their portraits,
// refused by a full character, and sent home when still dragged at the write-back.

#include "game/screens/ingame/characterdroptarget.hpp"
#include "game/screens/ingame/characterinventorydropcoordinator.hpp"
#include "game/screens/ingame/inventoryobject.hpp"
#include "game/screens/ingame/inventoryobjectbin.hpp"
#include "game/screens/ingame/inventoryobjectshelf.hpp"
#include "game/screens/ingame/inventoryobjectvisual.hpp"
#include "game/screens/ingame/openclosebutton.hpp"

#include "game/screens/core/dialogart.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/dialogdatarepository.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/dialogscaffoldstack.hpp"
#include "game/screens/core/keylistenercommandgroup.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/core/tests/screenapp.hpp"
#include "game/screens/core/tests/widgettestsupport.hpp"
#include "game/screens/core/tooltip.hpp"

#include "game/data/handheldobjectstore.hpp"
#include "game/logic/actors/campaignartifact.hpp"
#include "game/logic/actors/characterinventory.hpp"
#include "game/logic/actors/foodobject.hpp"
#include "game/logic/actors/inventoryobjectshelf.hpp"
#include "game/logic/scenario/characterdata.hpp"

#include "maths/point2d.hpp"
#include "maths/transform2d.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

using screentest::ScreenApp;

namespace
{
// Passed to the coordinator as its tag; the tests do not depend on the number.
constexpr std::uint32_t DROP_TAG = 77;

const VLGuiDialogData& inventoryDialog()
{
    return VLGuiDialogDataRepository::instance().dialogData("Inventory_Test");
}

// The uses serve as the apple's identity in these tests: markOf prints them, so apples made with
// different counts can be told apart after a move.
VLLogFoodEntry* apple(std::uint32_t uses)
{
    return new VLLogFoodEntry(*VLPhysHandHeldObjectDataStore::instance().food("apple"), uses);
}

VLLogCampaignArtifactEntry* crown()
{
    return new VLLogCampaignArtifactEntry(*VLPhysHandHeldObjectDataStore::instance().campaignArtifact("crown"));
}

// An entry's mark: the apple's uses, "crown" for the artifact.
std::string markOf(const VLLogCharacterInventoryEntry* pEntry)
{
    // Null has to be answered first, as an empty slot yields no entry. Whatever is not food is
    // then reported as the crown, so an entry of a further type would need its own case here.
    if (!pEntry)
        return "-";
    if (const auto* pFood = dynamic_cast<const VLLogFoodEntry*>(pEntry))
        return std::to_string(pFood->usesLeft());
    return "crown";
}

// Entries in inventory order, joined by single spaces; an empty inventory gives an empty string.
// Unlike slotsOf it has no fixed length, so it shows the order of the entries but not the slots
// they came from.
std::string inventoryOf(const VLLogCharacterData& character)
{
    std::string text;
    for (std::size_t i = 0; i < character.inventory().size(); ++i)
        text += (i ? " " : "") + markOf(character.inventory().entry(i));
    return text;
}

// The screen's pieces as the inventory screen builds them, with a party member shown on the
// right shelf and another whose portrait stands below the first.
struct Screen
{
    // The shelves, bin and drop targets are made in the body because they take the coordinator,
    // scaffold and group, which the initialiser list has built by then.
    Screen()
        : dialog(inventoryDialog()),
          pGroup(new VLGuiKeyListenerCommandGroup()),
          pScaffold(new VLGuiDialogScaffold(dialog, pGroup, true)),
          coordinator(dialog.itemData("Drag_Operations"), DROP_TAG),
          player(VLLogCharacterLabel("ann", "wizard_law")),
          shown(VLLogCharacterLabel("bob", "wizard_law")),
          other(VLLogCharacterLabel("cat", "wizard_law"))
    {
        pPlayerShelf = new VLGuiInventoryObjectShelf(coordinator, *pScaffold, *pGroup, dialog, "Player");
        pPartyShelf = new VLGuiInventoryObjectShelf(coordinator, *pScaffold, *pGroup, dialog, "Party_Member");
        pBin = new VLGuiInventoryObjectBin(coordinator, *pScaffold, *pGroup, dialog);
        // The two arrays are read by the same index: the first portrait belongs to shown, the
        // second to other. Both targets receive the party shelf, and what differs is whether their
        // character is the one set on it.
        const char* portraits[2] = {"Member_Portrait_1", "Member_Portrait_2"};
        VLLogCharacterData* characters[2] = {&shown, &other};
        for (int i = 0; i < 2; ++i)
        {
            auto* pTarget = new VLGuiCharacterDropTarget(coordinator, *pGroup, *pPartyShelf, *characters[i]);
            pTarget->addEntity(new VLGuiDialogArt(dialog.itemData(portraits[i]), pScaffold->root()));
        }
    }
    // The coordinator and the three characters are members, destroyed after this body, so they
    // still exist while the scaffold is being deleted.
    ~Screen()
    {
        // The pieces go with the command group, after the scaffold.
        delete pScaffold;
    }

    MexTransform2d playerSlot(std::size_t i) const { return pPlayerShelf->slotPlace(i); }

    // Members are initialised in this declaration order, whatever the constructor's list says: the
    // scaffold needs the dialog and the group, and the coordinator needs the dialog. Moving one
    // above what it needs would pass it an uninitialised value.
    const VLGuiDialogData& dialog;
    VLGuiKeyListenerCommandGroup* pGroup;
    VLGuiDialogScaffold* pScaffold;
    VLGuiCharacterInventoryDropCoordinator coordinator;
    VLLogCharacterData player;
    VLLogCharacterData shown;
    VLLogCharacterData other;
    VLGuiInventoryObjectShelf* pPlayerShelf = nullptr;
    VLGuiInventoryObjectShelf* pPartyShelf = nullptr;
    VLGuiInventoryObjectBin* pBin = nullptr;
};

// Rounds to the nearest pixel instead of cutting off the fraction, so 99.6 becomes 100.
int windowX(float x)
{
    return int(std::lround(x));
}

// Dialog heights grow upwards and window rows downwards over 480 rows, so a dialog y of 440
// becomes window row 40.
int windowY(float y)
{
    return int(std::lround(480.0f - y));
}

// Pressed at one dialog point and released at another, the pointer moving there over frames.
void drag(ScreenApp& app, float fromX, float fromY, float toX, float toY, const char* picture = nullptr)
{
    // The pointer rests on the object for two frames before the press, so that the press meets an
    // object already under it.
    app.moveMouse(windowX(fromX), windowY(fromY));
    app.frames(2);
    app.mouseButton(SDL_BUTTON_LEFT, true);
    app.frame();
    // The stop halfway gives the drag real motion before the target: from x 100 to x 300 it passes
    // 200.
    app.moveMouse(windowX((fromX + toX) / 2), windowY((fromY + toY) / 2));
    app.frames(2);
    app.moveMouse(windowX(toX), windowY(toY));
    app.frames(2);
    // The picture is taken with the button still held, so it shows the object in flight over its
    // target.
    if (picture)
        screentest::picture(picture);
    app.mouseButton(SDL_BUTTON_LEFT, false);
    app.frames(2);
}

// The start is the slot's own place and the target is in dialog coordinates; the slot's place is
// converted to window pixels by drag, like the target.
void dragSlot(ScreenApp& app, const Screen& screen, std::size_t slot, float toX, float toY, const char* picture = nullptr)
{
    const MexPoint2d from = screen.playerSlot(slot).position();
    drag(app, from.x(), from.y(), toX, toY, picture);
}

// Walks the whole shelf, printing "-" for each empty slot, so gaps and exact positions show, which
// inventoryOf cannot tell.
std::string slotsOf(const VLGuiInventoryObjectShelf& shelf)
{
    std::string text;
    for (std::size_t i = 0; i < VLGuiInventoryObjectShelf::N_SLOTS; ++i)
        text += (i ? " " : "") + markOf(shelf.logicShelf().slot(i));
    return text;
}
} // namespace

TEST(VLGuiInventoryDragAndDrop, MovesObjectsBetweenSlotsAndWritesThemBackInSlotOrder)
{
    screentest::runScreen([](ScreenApp& app) {
        // Declared before the screen and therefore destroyed after it, so the log is still there
        // while the screen's pieces go.
        widgettest::SoundLog sounds;
        Screen screen;
        for (std::uint32_t i = 1; i <= 12; ++i)
            screen.player.inventory().add(apple(i));
        screen.pPlayerShelf->setCharacter(screen.player);
        // Showing a character takes the entries out of the inventory and puts them on the shelf.
        // The inventory stays empty until writeBack, so in between the shelf is the one to ask.
        EXPECT_EQ(screen.player.inventory().size(), 0u);
        EXPECT_EQ(slotsOf(*screen.pPlayerShelf),
                  "1 2 3 4 5 6 7 8 9 10 11 12 - - - - - - - - - - - - - - - - - -");
        EXPECT_EQ(screen.pPlayerShelf->nObjects(), 12u);
        W4dEntity* pLink = nullptr;
        const VLGuiInventoryObjectVisual& visual = screen.pPlayerShelf->object(0).visual();
        EXPECT_TRUE(visual.isComposite() && visual.findLink("picture", &pLink)) << "the picture link";
        app.frames(2);
        screentest::picture("inventory_twelve");

        // Slot 7 dropped nearest slot 20 lands there.
        const MexPoint2d slot20 = screen.playerSlot(20).position();
        // The release is 6 across and 4 down from the slot's place, so the drop must find the
        // nearest slot rather than need an exact hit. Slots count from 0, so slot 7 carries mark
        // 8.
        dragSlot(app, screen, 7, slot20.x() + 6, slot20.y() - 4, "inventory_dragging_slot_7");
        EXPECT_EQ(markOf(screen.pPlayerShelf->logicShelf().slot(20)), "8");
        EXPECT_TRUE(screen.pPlayerShelf->logicShelf().isSlotEmpty(7));
        EXPECT_EQ(sounds.take("select"), 1) << "Pickup_Sound";
        EXPECT_EQ(sounds.take("click"), 1) << "Drop_Sound";

        // Picked up and dropped on its own slot: it stays there.
        const MexPoint2d slot3 = screen.playerSlot(3).position();
        // Start, halfway point and target coincide here, so the object is picked up and released
        // without the pointer moving.
        dragSlot(app, screen, 3, slot3.x(), slot3.y());
        EXPECT_EQ(markOf(screen.pPlayerShelf->logicShelf().slot(3)), "4");

        // Slot 0 to slot 29, then the entries written back.
        dragSlot(app, screen, 20, screen.playerSlot(7).position().x(), screen.playerSlot(7).position().y());
        // The drag just before this returned mark 8 to slot 7, so slots 0 to 11 are filled in
        // order again and the move to slot 29 is the one thing out of place.
        const MexPoint2d slot29 = screen.playerSlot(29).position();
        dragSlot(app, screen, 0, slot29.x(), slot29.y());
        app.frames(2);
        screentest::picture("inventory_slot_0_moved_to_29");
        screen.pPlayerShelf->writeBack(screen.player);
        // Slots 1 to 11 hold marks 2 to 12 and slot 29 holds mark 1. The write-back goes by slot
        // and passes over the empty ones, so mark 1 comes last and no gaps reach the inventory.
        EXPECT_EQ(inventoryOf(screen.player), "2 3 4 5 6 7 8 9 10 11 12 1");
        EXPECT_EQ(screen.pPlayerShelf->nObjects(), 12u) << "the objects stay on screen";
    });
}

TEST(VLGuiInventoryDragAndDrop, TheBinTakesFoodAndRefusesACampaignArtifact)
{
    screentest::runScreen([](ScreenApp& app) {
        widgettest::SoundLog sounds;
        Screen screen;
        screen.player.inventory().add(apple(1));
        screen.player.inventory().add(crown());
        screen.pPlayerShelf->setCharacter(screen.player);
        const MexPoint2d bin = inventoryDialog().itemData("Inventory_Bin").position().position();

        dragSlot(app, screen, 0, bin.x(), bin.y(), "inventory_apple_over_the_bin");
        EXPECT_TRUE(screen.pPlayerShelf->logicShelf().isSlotEmpty(0));
        EXPECT_EQ(screen.pPlayerShelf->nObjects(), 1u) << "the apple has gone";
        EXPECT_EQ(sounds.take("discard"), 1);

        // The depth is noted before the refusal so that the popup shows as a difference: one more
        // while it is open, the same number again once closed.
        const std::size_t scaffolds = VLGuiDialogScaffoldStack::instance().size();
        dragSlot(app, screen, 1, bin.x(), bin.y());
        EXPECT_EQ(sounds.take("reject"), 1);
        EXPECT_EQ(VLGuiDialogScaffoldStack::instance().size(), scaffolds + 1) << "the message popup";
        // Slot 0 has been empty since the apple was binned, so this also shows that a refused
        // object returns to the slot it left and not to the first free one.
        EXPECT_EQ(markOf(screen.pPlayerShelf->logicShelf().slot(1)), "crown") << "home again";
        EXPECT_EQ(screen.pPlayerShelf->nObjects(), 1u);
        app.frames(2);
        screentest::picture("inventory_crown_refused");
        app.click(320, 290);
        app.frames(3);
        EXPECT_EQ(VLGuiDialogScaffoldStack::instance().size(), scaffolds) << "closed by its OK button";
    });
}

TEST(VLGuiInventoryDragAndDrop, PortraitsTakeObjectsForTheirCharacters)
{
    screentest::runScreen([](ScreenApp& app) {
        Screen screen;
        for (std::uint32_t i = 1; i <= 3; ++i)
            screen.player.inventory().add(apple(i));
        screen.pPlayerShelf->setCharacter(screen.player);
        // This makes shown the character on the party shelf, while other is never put on a shelf;
        // that is why drops on their two portraits end in different places.
        screen.pPartyShelf->setCharacter(screen.shown);
        const MexPoint2d shownPortrait = inventoryDialog().itemData("Member_Portrait_1").position().position();
        const MexPoint2d otherPortrait = inventoryDialog().itemData("Member_Portrait_2").position().position();

        // The other member, not shown: appended to that character, gone from the screen.
        dragSlot(app, screen, 0, otherPortrait.x(), otherPortrait.y(), "inventory_apple_over_a_portrait");
        EXPECT_EQ(inventoryOf(screen.other), "1");
        EXPECT_EQ(screen.pPlayerShelf->nObjects(), 2u);

        // The member shown on the party shelf: onto that shelf.
        dragSlot(app, screen, 1, shownPortrait.x(), shownPortrait.y());
        EXPECT_EQ(screen.pPartyShelf->nObjects(), 1u);
        // The apple sits on the party shelf, and the character's own inventory does not receive it
        // before a write-back, which this test never does.
        EXPECT_EQ(screen.shown.inventory().size(), 0u) << "on the shelf until written back";

        // A character not shown who holds 30 entries takes nothing more.
        for (std::uint32_t i = 0; i < 29; ++i)
            screen.other.inventory().add(apple(100 + i));
        // The apple given earlier and these 29 make 30. The count is asserted because the refusal
        // tested next depends on the inventory being exactly full.
        ASSERT_EQ(screen.other.inventory().size(), 30u);
        dragSlot(app, screen, 2, otherPortrait.x(), otherPortrait.y());
        EXPECT_EQ(screen.other.inventory().size(), 30u);
        EXPECT_EQ(markOf(screen.pPlayerShelf->logicShelf().slot(2)), "3") << "home again";
    });
}

TEST(VLGuiInventoryDragAndDrop, AnObjectStillDraggedGoesHomeBeforeTheWriteBack)
{
    screentest::runScreen([](ScreenApp& app) {
        Screen screen;
        screen.player.inventory().add(apple(1));
        screen.player.inventory().add(apple(2));
        screen.pPlayerShelf->setCharacter(screen.player);
        const MexPoint2d slot0 = screen.playerSlot(0).position();
        // The steps are written out here because drag always releases the button, and this test
        // needs the object still held when the shelf is written back.
        app.moveMouse(windowX(slot0.x()), windowY(slot0.y()));
        app.frames(2);
        app.mouseButton(SDL_BUTTON_LEFT, true);
        app.frames(2);
        ASSERT_TRUE(screen.pPlayerShelf->logicShelf().isSlotEmpty(0)) << "picked up";
        // While an object is held the command group narrows what the pointer can pick; the same
        // flag serves below to show that the drag is over.
        EXPECT_TRUE(screen.pGroup->restrictsPicking());

        // The held object has to return to slot 0 before the slots are read. Read first, the shelf
        // would yield just "2", and the dragged apple would be missing from the inventory.
        screen.pPlayerShelf->writeBack(screen.player);
        EXPECT_EQ(inventoryOf(screen.player), "1 2");
        EXPECT_FALSE(screen.pGroup->restrictsPicking()) << "the drag has ended";
        // The button comes up after the drag has already been ended, so this late release must not
        // drop the object a second time or change the inventory.
        app.mouseButton(SDL_BUTTON_LEFT, false);
        app.frames(2);
        EXPECT_EQ(inventoryOf(screen.player), "1 2");
    });
}

TEST(VLGuiOpenCloseButton, ShowsTheOpenAndClosedTexturesInTurn)
{
    screentest::runScreen([](ScreenApp& app) {
        Screen screen;
        auto* pButton = new VLGuiOpenCloseButton(screen.dialog, "Party_Member_Inventory_Button", *screen.pScaffold);
        // Until showOpen or showClosed is called the button carries its plain texture, so its user
        // has to choose a state first.
        EXPECT_EQ(pButton->currentTextureKey(), "core_button");
        pButton->showOpen();
        EXPECT_EQ(pButton->currentTextureKey(), "inventory_open");
        app.frames(2);
        const rentest::Frame open = screentest::picture("inventory_button_open");
        // The key tells which texture was chosen; the pixel, allowed to differ by 12, tells that
        // it was drawn. The open texture is greenish here, and the closed one below swaps the red
        // and green values.
        EXPECT_TRUE(widgettest::within(open.at(320, 40), 102, 204, 102, 12)) << widgettest::rgb(open.at(320, 40));
        pButton->showClosed();
        EXPECT_EQ(pButton->currentTextureKey(), "inventory_closed");
        app.frames(2);
        const rentest::Frame closed = screentest::picture("inventory_button_closed");
        EXPECT_TRUE(widgettest::within(closed.at(320, 40), 204, 102, 102, 12)) << widgettest::rgb(closed.at(320, 40));
    });
}

TEST(VLGuiInventoryObject, ItsTooltipNamesTheObject)
{
    screentest::runScreen([](ScreenApp& app) {
        // The test moves this clock by hand, so the tooltip's wait does not depend on how fast the
        // frames run. It is declared before the screen and so outlives it.
        widgettest::TestClockInput input;
        Screen screen;
        screen.player.inventory().add(crown());
        screen.pPlayerShelf->setCharacter(screen.player);
        const MexPoint2d slot0 = screen.playerSlot(0).position();
        app.moveMouse(windowX(slot0.x()), windowY(slot0.y()));
        app.frames(2);
        // The pointer has already rested on the object for two frames, so the jump of 0.5 counts
        // as time spent hovering; the frames after it let the tooltip appear.
        input.clock.now += 0.5;
        app.frames(2);
        screentest::picture("inventory_object_tooltip");
        const VLGuiInventoryObjectVisual& visual = screen.pPlayerShelf->object(0).visual();
        // Searches the direct children of the visual, not deeper ones, and keeps the last tooltip
        // found. Without one the pointer stays null, which the assertion catches before the text
        // is read.
        const VLGuiToolTip* pToolTip = nullptr;
        for (const W4dEntity* pChild = visual.pFirstChild(); pChild; pChild = pChild->pNextSibling())
            if (const auto* pFound = dynamic_cast<const VLGuiToolTip*>(pChild))
                pToolTip = pFound;
        ASSERT_NE(pToolTip, nullptr) << "a tooltip beside the object";
        EXPECT_EQ(std::string(pToolTip->text().view()), "Crown of Velmora");
    });
}
