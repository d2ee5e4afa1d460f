// The quick battle's player slots on the demo's options dialog, driven through the window with the
// pointer and Shift: stepping wizards (the player's slot taking from a computer's), the race ring,
// the arrows acting on press, and locks opening and closing, with the portraits, rings, locks and
// name lines they show. Pictures: slots_start.png, slots_swapped.png, slots_locks.png.

#include "game/screens/frontend/qbspplayerselection.hpp"
#include "game/screens/frontend/qbspplayerslot.hpp"

#include "game/screens/core/dialogart.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogdatarepository.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/guimanager.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/core/tests/screenapp.hpp"
#include "game/screens/core/tests/widgettestsupport.hpp"

#include "gui/resourcestring.hpp"
#include "simulation/metavariable.hpp"
#include "simulation/variableholder.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// The dialog's layout: slot n (1 to 8) about (column, row), y up from the bottom.
const int columns[] = {50, 150, 250, 350};
const int rows[] = {425, 290};

struct Place
{
    int x;
    int y;
};

Place centreOf(int slot)
{
    return {columns[slot % 4], 480 - rows[slot / 4]};
}
Place portraitOf(int slot)
{
    return centreOf(slot);
}
Place ringOf(int slot)
{
    const Place c = centreOf(slot);
    return {c.x + 27, c.y};
}
Place lockOf(int slot)
{
    const Place c = centreOf(slot);
    return {c.x + 46, c.y - 34};
}
Place nextOf(int slot)
{
    const Place c = centreOf(slot);
    return {c.x + 24, c.y + 50};
}

std::string text(std::uint32_t id)
{
    return GuiResourceString(id).text().c_str();
}

struct Shown
{
    const char* portrait;
    const char* ring;
    const char* lock;
};

void expectShown(const VLGuiQBSPPlayerSlot& slot, const Shown& shown, const char* when)
{
    EXPECT_EQ(std::string(slot.portraitKey().c_str()), shown.portrait) << "slot " << slot.slotIndex() << ", " << when;
    EXPECT_EQ(std::string(slot.ringKey().c_str()), shown.ring) << "slot " << slot.slotIndex() << ", " << when;
    EXPECT_EQ(std::string(slot.lockKey().c_str()), shown.lock) << "slot " << slot.slotIndex() << ", " << when;
}

const char* const law = "wizard_law_portrait";
const char* const chaos = "wizard_chaos_portrait";
const char* const blank = "qb_blank_portrait";
const char* const grey = "quickbattlemenu_wizring_grey_ba";
const char* const open = "qb_lock_unlocked";
const char* const shut = "qb_lock_locked";
} // namespace

TEST(VLGuiQBSPPlayerSlot, ThePlayerStepsWizardsAndRacesAndOpensAndClosesSlotsWithThePointer)
{
    screentest::runScreen([](screentest::ScreenApp& app) {
        SimVariableHolder& variables = VLGuiManager::instance().globalVariables();
        variables.add(new SimMetaVariable("wizard_law_available", 1));
        variables.add(new SimMetaVariable("wizard_chaos_available", 1));

        const VLGuiDialogData& dialog = VLGuiDialogDataRepository::instance().dialogData("Quick_Battle_Options_Menu");
        VLGuiDialogScaffold scaffold(dialog, true);
        new VLGuiDialogArt(dialog.itemData("Background_Art"), scaffold.root());
        VLGuiQBSPOptions::Slots record{};
        record[0] = {false, 0, 1};
        record[1] = {false, 1, 2};
        VLGuiQBSPPlayerSelection model(record);
        std::vector<std::unique_ptr<VLGuiQBSPPlayerSlot>> slots;
        for (int i = 0; i < VLGuiQBSPOptions::nSlots; ++i)
        {
            slots.push_back(std::make_unique<VLGuiQBSPPlayerSlot>(
                dialog.itemData("PlayerSlot" + std::to_string(i + 1)), dialog, scaffold, model, i, i == 0));
            slots.back()->setLabel(i == 0 ? 10167 : 10168);
        }
        app.moveMouse(320, 240);
        app.frames(3);
        screentest::picture("slots_start");
        expectShown(*slots[0], {law, "quickbattlemenu_wizring1_ba", ""}, "at the start: the player has no lock");
        expectShown(*slots[1], {chaos, "quickbattlemenu_wizring2_ba", open}, "at the start");
        expectShown(*slots[3], {blank, grey, shut}, "at the start");
        EXPECT_EQ(slots[3]->nameText(), "");
        // The whole name, which the slot's font fits within its width, then the label.
        const std::string name = slots[0]->nameText().c_str();
        EXPECT_EQ(name, text(1100) + "\n(" + text(10167) + ")");
        EXPECT_EQ(name.find(text(2010)), std::string::npos) << "not cut: " << name;

        // A click on the player's portrait steps on to chaos's wizard, taking it from slot 1,
        // which steps on to the one let go; the press clicks.
        widgettest::SoundLog sounds;
        app.click(portraitOf(0).x, portraitOf(0).y);
        app.frames(2);
        EXPECT_EQ(sounds.take("click"), 1) << "the portrait's press";
        expectShown(*slots[0], {chaos, "quickbattlemenu_wizring1_ba", ""}, "after the click");
        expectShown(*slots[1], {law, "quickbattlemenu_wizring2_ba", open}, "after losing its wizard");
        EXPECT_EQ(std::string(slots[0]->nameText().c_str()).find("Wizard o"), 0u) << slots[0]->nameText();
        EXPECT_NE(std::string(slots[0]->nameText().c_str()).find(text(10167)), std::string::npos);
        EXPECT_NE(std::string(slots[1]->nameText().c_str()).find(text(10168)), std::string::npos);
        app.moveMouse(ringOf(0).x, ringOf(0).y);
        app.frames(2);
        screentest::picture("slots_swapped");

        // Shift and a click step back; the ring takes the next race, slot 1's, which moves on to
        // the one let go.
        app.key(SDL_SCANCODE_LSHIFT, true);
        app.frames(1);
        app.click(portraitOf(0).x, portraitOf(0).y);
        app.frames(2);
        app.key(SDL_SCANCODE_LSHIFT, false);
        app.frames(1);
        expectShown(*slots[0], {law, "quickbattlemenu_wizring1_ba", ""}, "after the Shift-click");
        expectShown(*slots[1], {chaos, "quickbattlemenu_wizring2_ba", open}, "after the Shift-click");
        app.click(ringOf(0).x, ringOf(0).y);
        app.frames(2);
        expectShown(*slots[0], {law, "quickbattlemenu_wizring2_ba", ""}, "after the ring's click");
        expectShown(*slots[1], {chaos, "quickbattlemenu_wizring1_ba", open}, "after losing its race");

        // The arrows act when pressed, before the release.
        app.moveMouse(nextOf(0).x, nextOf(0).y);
        app.frames(1);
        app.mouseButton(SDL_BUTTON_LEFT, true);
        app.frames(2);
        expectShown(*slots[0], {chaos, "quickbattlemenu_wizring2_ba", ""}, "the next arrow pressed");
        app.mouseButton(SDL_BUTTON_LEFT, false);
        app.frames(2);
        expectShown(*slots[0], {chaos, "quickbattlemenu_wizring2_ba", ""}, "the next arrow released");
        expectShown(*slots[1], {law, "quickbattlemenu_wizring1_ba", open}, "the next arrow released");

        // Slot 1's lock closes it; slot 3's opens with the wizard and a race let go, and closes again.
        sounds.take("click");
        app.click(lockOf(1).x, lockOf(1).y);
        app.frames(2);
        expectShown(*slots[1], {blank, grey, shut}, "slot 1 closed");
        EXPECT_EQ(sounds.take("click"), 1) << "the lock's press";
        EXPECT_EQ(slots[1]->nameText(), "");
        app.click(lockOf(3).x, lockOf(3).y);
        app.frames(2);
        expectShown(*slots[3], {law, "quickbattlemenu_wizring1_ba", open}, "slot 3 opened");
        app.click(lockOf(3).x, lockOf(3).y);
        app.frames(2);
        expectShown(*slots[3], {blank, grey, shut}, "slot 3 closed");

        // Any button of a closed slot opens it: slot 1 takes law's wizard back; then every wizard
        // is held and slot 3 cannot open.
        app.click(portraitOf(1).x, portraitOf(1).y);
        app.frames(2);
        expectShown(*slots[1], {law, "quickbattlemenu_wizring1_ba", open}, "slot 1 opened by its portrait");
        app.click(lockOf(3).x, lockOf(3).y);
        app.frames(2);
        screentest::picture("slots_locks");
        expectShown(*slots[3], {blank, grey, shut}, "slot 3 with every wizard held");
        EXPECT_EQ(slots[3]->nameText(), "");
        bool locked = false;
        ASSERT_TRUE(model.isLocked(3, &locked));
        EXPECT_TRUE(locked);

        VLGuiQBSPOptions options;
        options.slots_ = record;
        model.writeBack(options);
        EXPECT_EQ(options.slots_[0], (VLGuiQBSPSlotSelection{false, 1, 2}));
        EXPECT_EQ(options.slots_[1], (VLGuiQBSPSlotSelection{false, 0, 1}));
        EXPECT_TRUE(options.slots_[3].locked);
    });
}
