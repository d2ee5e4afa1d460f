// The campaign's inventory screen over the demo campaign and its copies with a party, driven
// with the mouse: the hero alone, a lone member who cannot be switched away from, an object
// dragged to the member's shelf, switching members, the way to the character screen and back,
// and a party of four of whom three have slots.

#include "game/screens/campaign/campaigncharacterscreen.hpp"
#include "game/screens/campaign/campaigncharacterscreencontext.hpp"
#include "game/screens/campaign/campaigninventoryscreen.hpp"
#include "game/screens/campaign/campaigninventoryscreencontext.hpp"
#include "game/screens/campaign/tests/campaignscreens.hpp"
#include "game/screens/core/animatedpushbutton.hpp"
#include "game/screens/core/campaign.hpp"
#include "game/screens/core/listbox.hpp"

#include "game/screens/ingame/inventoryobjectshelf.hpp"
#include "game/screens/ingame/openclosebutton.hpp"

#include "game/data/handheldobjectstore.hpp"
#include "game/logic/actors/characterinventory.hpp"
#include "game/logic/actors/foodobject.hpp"
#include "game/logic/actors/inventoryobjectshelf.hpp"
#include "game/logic/scenario/cast.hpp"
#include "game/logic/scenario/characterdata.hpp"

#include "maths/point2d.hpp"
#include "maths/transform2d.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

using campaigntest::clickAt;
using campaigntest::finishes;
using campaigntest::member;
using campaigntest::nameOf;
using screentest::ScreenApp;

namespace
{
// Dialog points of the demo's dialogs (tools/gui/campaignscreens.py), y up.
// Slot n's row; its portrait and its name.
constexpr float SLOT_Y[3] = {55, 110, 165};
// SLOT_Y counts from zero and the slots from one, so slot n's row is SLOT_Y[n - 1]: slot 3 lies at
// 165, the highest of the three since y runs up, and slot 1 at 55.
constexpr float PORTRAIT_X = 410, NAME_X = 508;
constexpr float REALM_X = 320, REALM_Y = 30;
constexpr float CHARACTER_ENTRY_X = 110, CHARACTER_ENTRY_Y = 72;
// This button stands on the character screen, so its point is of use only once that screen has
// replaced the inventory.
constexpr float INVENTORY_BUTTON_X = 100, INVENTORY_BUTTON_Y = 30;

// The uses double as a name tag: within a test each apple gets a different number, so the strings
// below tell which apple lies where. The store's answer is dereferenced unchecked, so the demo's
// food has to be loaded before the first call, which is why the tests call this inside runScreen.
VLLogFoodEntry* apple(std::uint32_t uses)
{
    return new VLLogFoodEntry(*VLPhysHandHeldObjectDataStore::instance().food("apple"), uses);
}

// The apples' uses in inventory order.
std::string inventoryOf(const VLLogCharacterData& character)
{
    std::string text;
    for (std::size_t i = 0; i < character.inventory().size(); ++i)
    {
        const auto* pFood = dynamic_cast<const VLLogFoodEntry*>(character.inventory().entry(i));
        // An entry that is not food shows as "?" rather than being skipped, so a stray object
        // still changes the text. Apples of 3 and 5 uses give "3 5", and an empty inventory gives
        // "".
        text += (i ? " " : "") + (pFood ? std::to_string(pFood->usesLeft()) : std::string("?"));
    }
    return text;
}

// Joins the uses of the food on the shelf in slot order. Empty slots leave no trace, so the text
// proves the order but not the exact places: apples in slots 0 and 6 read the same as apples in
// slots 0 and 1. Unlike inventoryOf, an object that is not food is passed over too.
std::string shelfOf(const VLGuiInventoryObjectShelf& shelf)
{
    std::string text;
    for (std::size_t i = 0; i < VLGuiInventoryObjectShelf::N_SLOTS; ++i)
        if (const auto* pFood = dynamic_cast<const VLLogFoodEntry*>(shelf.logicShelf().slot(i)))
            text += (text.empty() ? "" : " ") + std::to_string(pFood->usesLeft());
    return text;
}

// Rounds to the nearest pixel, since the slot places are floats and a plain cast would cut them
// towards zero.
int windowX(float x)
{
    return int(std::lround(x));
}

// Turns the dialog's upward y into the window's downward one, for a window 480 high with the
// dialog unscaled: y = 30 near the bottom edge becomes 450.
int windowY(float y)
{
    return int(std::lround(480.0f - y));
}

// Pressed at one dialog point and released at another ("CharacterInventory" 1 and 2), the pointer
// moving there over frames.
void drag(ScreenApp& app, const MexPoint2d& from, const MexPoint2d& to, const char* picture = nullptr)
{
    // The pointer rests on the start point for two frames before the press, so the press meets a
    // screen that has already seen it there.
    app.moveMouse(windowX(from.x()), windowY(from.y()));
    app.frames(2);
    app.mouseButton(SDL_BUTTON_LEFT, true);
    app.frame();
    // A stop halfway with the button held gives the screen real motion between the press and the
    // release, instead of one jump from slot to slot.
    app.moveMouse(windowX((from.x() + to.x()) / 2), windowY((from.y() + to.y()) / 2));
    app.frames(2);
    app.moveMouse(windowX(to.x()), windowY(to.y()));
    app.frames(2);
    // Taken before the release, while the object is still being dragged.
    if (picture)
        screentest::picture(picture);
    app.mouseButton(SDL_BUTTON_LEFT, false);
    app.frames(2);
}

// The button's state is read from the texture it currently shows, so a renamed texture key would
// make this false for open buttons as well.
bool isOpen(const VLGuiOpenCloseButton& button)
{
    return button.currentTextureKey() == string("inventory_open");
}
} // namespace

TEST(VLGuiCampaignInventoryScreen, AHeroWithoutAPartyHasOneShelfWrittenBackOnLeaving)
{
    screentest::runScreen([](ScreenApp& app) {
        std::unique_ptr<VLGuiCampaign> pCampaign = campaigntest::campaign("campaign");
        VLLogCharacterData& hero = pCampaign->castOfCharacters().pcCharacter();
        hero.inventory().add(apple(3));
        hero.inventory().add(apple(5));
        // The context takes over the raw pointer, and pCampaign is empty from here on. The hero
        // reference stays good because the campaign itself is neither copied nor moved.
        auto pContext = std::make_unique<VLGuiCampaignInventoryScreenContext>(pCampaign.release());
        const VLGuiCampaignInventoryScreen& screen = *pContext->inventoryScreen();
        EXPECT_EQ(screen.dialogName(), string("Campaign_Inventory_Screen"));
        EXPECT_EQ(screen.partyShelf(), nullptr);
        EXPECT_EQ(screen.selectedPartyMember(), nullptr);
        for (int n = 1; n <= 3; ++n)
            EXPECT_EQ(screen.slot(n).pMember, nullptr) << n;
        EXPECT_EQ(shelfOf(screen.playerShelf()), "3 5");
        // Opening the screen moves the objects out of the inventory onto the shelf. While the
        // screen is up the inventory is therefore empty, and code that reads it then sees nothing.
        EXPECT_EQ(hero.inventory().size(), 0u) << "on the shelf";
        EXPECT_EQ(screen.portrait().texture, string("wizard_law_portrait.tga"));
        EXPECT_TRUE(screen.navigationList().hasSelection());
        EXPECT_EQ(screen.navigationList().selectedIndex(), 1u);
        // The pointer is parked in the middle of the window so that each run draws the same
        // picture.
        app.moveMouse(320, 240);
        app.frames(3);
        screentest::picture("inventory_without_a_party");

        clickAt(app, REALM_X, REALM_Y);
        ASSERT_TRUE(finishes(app, *pContext));
        // Fetched before the next context is made, because the campaign travels on to that context
        // and the old one need not know it afterwards.
        VLGuiCampaign* pKept = pContext->campaign();
        std::unique_ptr<GuiContext> pNext(pContext->createNextContext());
        EXPECT_EQ(nameOf(*pNext), "VLGuiRealmMapContext");
        EXPECT_EQ(inventoryOf(pKept->castOfCharacters().pcCharacter()), "3 5");
        // The old context goes first. The next one, which now has the campaign, follows once the
        // hero has been read.
        pContext.reset();
        pNext.reset();
    });
}

// Covers the smallest party: the member fills slot 3 and leaves slots 1 and 2 empty, since the
// slots are filled from 3 downwards. With nobody else to choose, his three controls are disabled,
// yet his shelf still works as a drop target.
TEST(VLGuiCampaignInventoryScreen, ALoneMemberCannotBeSwitchedAwayFromAndTakesWhatIsDraggedToItsShelf)
{
    screentest::runScreen([](ScreenApp& app) {
        std::unique_ptr<VLGuiCampaign> pCampaign = campaigntest::campaign("party_one");
        VLGuiCampaign& campaign = *pCampaign;
        VLLogCharacterData& hero = campaign.castOfCharacters().pcCharacter();
        VLLogCharacterData& ranger = member(campaign, "ranger");
        hero.inventory().add(apple(4));
        ranger.inventory().add(apple(7));
        auto pContext = std::make_unique<VLGuiCampaignInventoryScreenContext>(pCampaign.release());
        const VLGuiCampaignInventoryScreen& screen = *pContext->inventoryScreen();
        EXPECT_EQ(screen.dialogName(), string("Campaign_Inventory_With_Party_Screen"));
        ASSERT_NE(screen.partyShelf(), nullptr);
        EXPECT_EQ(screen.selectedPartyMember(), &ranger);
        const VLGuiCampaignInventoryScreen::Slot& slot = screen.slot(3);
        EXPECT_EQ(slot.pMember, &ranger);
        EXPECT_EQ(screen.slot(1).pMember, nullptr);
        EXPECT_EQ(screen.slot(2).pMember, nullptr);
        EXPECT_TRUE(slot.pPortrait->isDisabled());
        EXPECT_TRUE(slot.pName->isDisabled());
        EXPECT_TRUE(slot.pInventory->isDisabled());
        // Disabled and open are separate states: the button cannot be pressed, but it still shows
        // that this member's shelf is the one on view.
        EXPECT_TRUE(isOpen(*slot.pInventory));
        EXPECT_EQ(slot.portraitTexture, string("wizard_law_portrait.tga"));
        EXPECT_EQ(shelfOf(*screen.partyShelf()), "7");
        app.moveMouse(320, 240);
        app.frames(3);
        screentest::picture("inventory_one_member");

        // The hero's apple onto the member's shelf, then Realm: the member's.
        drag(app, screen.playerShelf().slotPlace(0).position(), screen.partyShelf()->slotPlace(6).position(),
             "inventory_one_member_dragging");
        EXPECT_EQ(shelfOf(screen.playerShelf()), "");
        // The dragged apple lands in slot 6, behind the 7 that was laid out on opening, hence "7
        // 4". The player's shelf reading "" shows that the drag moved the object and did not copy
        // it.
        EXPECT_EQ(shelfOf(*screen.partyShelf()), "7 4");
        app.frames(2);
        screentest::picture("inventory_one_member_after_the_drop");

        // Its disabled portrait and inventory button change nothing.
        clickAt(app, PORTRAIT_X, SLOT_Y[2]);
        EXPECT_EQ(screen.selectedPartyMember(), &ranger);
        // The click must neither change the selection nor close the screen.
        EXPECT_FALSE(pContext->isFinished());

        clickAt(app, REALM_X, REALM_Y);
        ASSERT_TRUE(finishes(app, *pContext));
        // Both shelves are written back by the time the context reports itself finished, before
        // the next context is made. The apple has changed owner: the ranger has 7 and 4, in slot
        // order, and the hero has none.
        EXPECT_EQ(inventoryOf(ranger), "7 4");
        EXPECT_EQ(inventoryOf(hero), "");
        std::unique_ptr<GuiContext> pNext(pContext->createNextContext());
        EXPECT_EQ(nameOf(*pNext), "VLGuiRealmMapContext");
        pContext.reset();
        pNext.reset();
    });
}

TEST(VLGuiCampaignInventoryScreen, SwitchingMembersWritesTheShelfBackAndTheCharacterScreenLeadsBackToTheSameMember)
{
    screentest::runScreen([](ScreenApp& app) {
        std::unique_ptr<VLGuiCampaign> pCampaign = campaigntest::campaign("party_two");
        VLGuiCampaign& campaign = *pCampaign;
        // By name: the outrider first (slot 3), the ranger second (slot 2).
        VLLogCharacterData& outrider = member(campaign, "outrider");
        VLLogCharacterData& ranger = member(campaign, "ranger");
        outrider.inventory().add(apple(1));
        ranger.inventory().add(apple(2));
        ranger.inventory().add(apple(3));
        auto pContext = std::make_unique<VLGuiCampaignInventoryScreenContext>(pCampaign.release());
        // A pointer into the context, so it is good only until pContext is reset further down.
        const VLGuiCampaignInventoryScreen* pScreen = pContext->inventoryScreen();
        EXPECT_EQ(pScreen->slot(3).pMember, &outrider);
        EXPECT_EQ(pScreen->slot(2).pMember, &ranger);
        EXPECT_EQ(pScreen->slot(1).pMember, nullptr);
        // The slots fill from 3 down in name order while the selection starts at the last member
        // with a slot, so with two members slot 2 is the one selected.
        EXPECT_EQ(pScreen->selectedPartyMember(), &ranger) << "the last of the party";
        EXPECT_TRUE(pScreen->slot(2).pName->hasSelection());
        EXPECT_TRUE(isOpen(*pScreen->slot(2).pInventory));
        EXPECT_FALSE(pScreen->slot(3).pPortrait->isDisabled());
        EXPECT_EQ(shelfOf(*pScreen->partyShelf()), "2 3");
        app.moveMouse(320, 240);
        app.frames(3);
        screentest::picture("inventory_two_members");

        // The outrider's portrait: the ranger's shelf goes back to him first.
        clickAt(app, PORTRAIT_X, SLOT_Y[2]);
        EXPECT_EQ(pScreen->selectedPartyMember(), &outrider);
        // Only the selected member's objects lie on the party shelf. Switching first returns them
        // to their owner and then lays out the new member's, so the ranger has "2 3" back in his
        // inventory while the shelf shows the outrider's "1".
        EXPECT_EQ(inventoryOf(ranger), "2 3");
        EXPECT_EQ(shelfOf(*pScreen->partyShelf()), "1");
        EXPECT_FALSE(pScreen->slot(2).pName->hasSelection());
        EXPECT_FALSE(isOpen(*pScreen->slot(2).pInventory));
        EXPECT_TRUE(pScreen->slot(3).pName->hasSelection());
        EXPECT_TRUE(isOpen(*pScreen->slot(3).pInventory));
        // Again: nothing changes.
        clickAt(app, PORTRAIT_X, SLOT_Y[2]);
        EXPECT_EQ(pScreen->selectedPartyMember(), &outrider);
        EXPECT_EQ(shelfOf(*pScreen->partyShelf()), "1");
        // Still empty: choosing the member who is already selected does not write his shelf back,
        // and his apple is on the shelf once, not in both places.
        EXPECT_EQ(outrider.inventory().size(), 0u);
        // The ranger's name: back to him.
        clickAt(app, NAME_X, SLOT_Y[1]);
        // The name switches just as the portrait does. The outrider's apple is back with him, and
        // the ranger's two come out in their old order.
        EXPECT_EQ(pScreen->selectedPartyMember(), &ranger);
        EXPECT_EQ(inventoryOf(outrider), "1");
        EXPECT_EQ(shelfOf(*pScreen->partyShelf()), "2 3");
        // Leaves the outrider selected on purpose: a freshly opened screen would pick the ranger,
        // so only a remembered choice can bring the outrider back later.
        clickAt(app, PORTRAIT_X, SLOT_Y[2]);
        app.moveMouse(320, 240);
        app.frames(2);
        screentest::picture("inventory_outrider_selected");

        // The navigation list's Character: the character screen, which remembers the outrider.
        clickAt(app, CHARACTER_ENTRY_X, CHARACTER_ENTRY_Y);
        ASSERT_TRUE(finishes(app, *pContext));
        VLGuiCampaign* pKept = pContext->campaign();
        std::unique_ptr<GuiContext> pNext(pContext->createNextContext());
        // The inventory's context is destroyed before the outrider is read, so what follows also
        // shows that the campaign outlives it. pScreen must not be used after this.
        pContext.reset();
        EXPECT_EQ(inventoryOf(outrider), "1") << "written back on leaving";
        // This has to stop the test on a mismatch, as the static_cast after it does no checking of
        // its own.
        ASSERT_EQ(nameOf(*pNext), "VLGuiCampaignCharacterScreenContext");
        auto& character = static_cast<VLGuiCampaignCharacterScreenContext&>(*pNext);
        EXPECT_EQ(character.characterScreen()->rememberedPartyMember(), &outrider);
        app.frames(2);
        screentest::picture("character_screen_from_the_inventory");

        // Its Inventory button: the inventory screen again, on the outrider.
        clickAt(app, INVENTORY_BUTTON_X, INVENTORY_BUTTON_Y);
        ASSERT_TRUE(finishes(app, character));
        std::unique_ptr<GuiContext> pBack(character.createNextContext());
        // The character reference points into pNext, so pNext may go only after it has made the
        // next context.
        pNext.reset();
        ASSERT_EQ(nameOf(*pBack), "VLGuiCampaignInventoryScreenContext");
        auto& inventory = static_cast<VLGuiCampaignInventoryScreenContext&>(*pBack);
        // The same campaign object has passed through both screens, so the references to its
        // members taken at the start are still good.
        EXPECT_EQ(inventory.campaign(), pKept);
        EXPECT_EQ(inventory.inventoryScreen()->selectedPartyMember(), &outrider);
        EXPECT_EQ(shelfOf(*inventory.inventoryScreen()->partyShelf()), "1");
        pBack.reset();
    });
}

// One member more than there are slots. In name order herald, outrider and ranger take slots 3, 2
// and 1, and scout is left without one, although the party list still counts four.
TEST(VLGuiCampaignInventoryScreen, APartyOfFourShowsTheFirstThreeAndSelectsTheThird)
{
    screentest::runScreen([](ScreenApp& app) {
        std::unique_ptr<VLGuiCampaign> pCampaign = campaigntest::campaign("party_four");
        VLGuiCampaign& campaign = *pCampaign;
        VLLogCharacterData& herald = member(campaign, "herald");
        VLLogCharacterData& outrider = member(campaign, "outrider");
        VLLogCharacterData& ranger = member(campaign, "ranger");
        VLLogCharacterData& scout = member(campaign, "scout");
        auto pContext = std::make_unique<VLGuiCampaignInventoryScreenContext>(pCampaign.release());
        const VLGuiCampaignInventoryScreen& screen = *pContext->inventoryScreen();
        EXPECT_EQ(screen.party().size(), 4u);
        EXPECT_EQ(screen.slot(3).pMember, &herald);
        EXPECT_EQ(screen.slot(2).pMember, &outrider);
        EXPECT_EQ(screen.slot(1).pMember, &ranger);
        // The selection is the last member with a slot, not the last of the party. The message
        // prints the scout's address, so a failure can be told apart from a selection of the
        // scout.
        EXPECT_EQ(screen.selectedPartyMember(), &ranger) << "the last with a slot, not " << &scout;
        EXPECT_TRUE(screen.slot(1).pName->hasSelection());
        app.moveMouse(320, 240);
        app.frames(3);
        screentest::picture("inventory_four_members");
        pContext.reset();
    });
}
