// Resource banks: the slots a bank item and its rows lay out, entries placed in arrival order and
// moved up when one leaves, their deletion, and bank items that give no slot; on the screen,
// entries shown on the slots of the demo's test bank and of the overlay's three banks.

#include "game/screens/ingame/resourcebank.hpp"
#include "game/screens/ingame/resourcebankentry.hpp"

#include "game/screens/core/dialogart.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogdatarepository.hpp"
#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/dialogtext.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/core/tests/screenapp.hpp"

#include "base/usererror.hpp"
#include "maths/point2d.hpp"
#include "maths/transform2d.hpp"
#include "maths/transform3d.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using screentest::ScreenApp;

namespace
{
// The tests name their dialogs in mixed case, such as No_Rows, while the expected warnings show
// them in lower case.
const VLGuiDialogData& dialog(const char* name)
{
    return VLGuiDialogDataRepository::instance().dialogData(name);
}

// Rounds to hundredths so that the small errors of composed transforms do not reach the
// comparison: 119.9999 prints as 120. The stream keeps its default of six significant digits, so a
// large coordinate loses decimals, 10330.26 becoming 10330.3.
std::string text(const MexPoint2d& p)
{
    std::ostringstream out;
    out << "(" << std::round(p.x() * 100) / 100 << ", " << std::round(p.y() * 100) / 100 << ")";
    return out.str();
}

std::vector<std::string> slotsOf(const VLGuiResourceBank& bank)
{
    std::vector<std::string> slots;
    // Stops at the slot count on purpose. The bank also answers larger indices, by starting again
    // at the first slot or, without slots, with its own position, and those answers are no part of
    // the layout.
    for (std::size_t i = 0; i < bank.slotCount(); ++i)
        slots.push_back(text(bank.slot(i).position()));
    return slots;
}

// An entry that adds itself to its bank and removes itself when it goes, as icons do; it notes
// where it is told to stand and when it goes, and with a scaffold root shows its name there in
// Bank_Test's "Entry" text.
class NamedEntry : public VLGuiResourceBankEntry
{
public:
    // The entry joins the bank while it is being constructed and learns its first place from the
    // return value of addEntry. The bank, the log and the root are kept as references or a
    // pointer, so they all have to outlive the entry.
    NamedEntry(VLGuiResourceBank& bank, std::string name, std::vector<std::string>& log,
               const VLGuiScaffoldRoot* pRoot = nullptr)
        : bank_(bank), name_(std::move(name)), log_(log), pRoot_(pRoot)
    {
        // The text is made before the entry takes its place, because standAt moves the text only
        // if there is one. Without a root the pointer stays null and the entry just remembers its
        // position.
        if (pRoot_)
            pText_ = new VLGuiDialogText(textItem(), *pRoot_, name_);
        standAt(bank_.addEntry(this));
    }
    ~NamedEntry() override
    {
        // Leaving the bank comes first, and during that call the bank tells the later entries to
        // move. Their lines therefore stand in the log before this entry's own "deleted" line, an
        // order the tests compare.
        bank_.removeEntry(this);
        delete pText_;
        log_.push_back("deleted " + name_);
    }

    // Only moves ordered by the bank pass through here and are logged. The constructor calls
    // standAt directly, so arriving leaves no trace, and the log of a removal can be compared
    // without clearing it first.
    void place(const MexTransform2d& slot) override
    {
        log_.push_back(name_ + " to " + text(slot.position()));
        standAt(slot);
    }
    string entryName() const override { return string(name_); }

    const MexPoint2d& at() const { return at_; }

private:
    // The look and the depth of the text come from Bank_Test, whichever dialog the bank itself was
    // read from. Entries on the overlay's banks can thus be shown although they stand on another
    // dialog's backdrop.
    static const VLGuiDialogItemData& textItem() { return dialog("Bank_Test").itemData("Entry"); }
    void standAt(const MexTransform2d& slot)
    {
        at_ = slot.position();
        // Only the position comes from the slot. The depth is the text item's own, combined with
        // the slot by the scaffold root.
        if (pText_)
            pText_->localTransform(pRoot_->itemTransform(slot, textItem().depth()));
    }

    VLGuiResourceBank& bank_;
    std::string name_;
    std::vector<std::string>& log_;
    const VLGuiScaffoldRoot* pRoot_;
    VLGuiDialogText* pText_ = nullptr;
    MexPoint2d at_;
};

// Copies of Bank_Test's bank, each dialog with the bank item "Bank".
const char* const BROKEN_BANKS = R"(dialog Missing_Row
{
    item Bank
    {
        position 10 0
        Row_Count 2
        Row_Stem Row
    }
    item Row0
    {
        position 100 200
        Resource_Count 3
    }
}
dialog No_Rows
{
    item Bank
    {
        position 10 0
        Row_Count 0
        Row_Stem Row
    }
    item Row0
    {
        position 100 200
        Resource_Count 3
    }
}
dialog Empty_Rows
{
    item Bank
    {
        position 10 0
        Row_Count 1
        Row_Stem Row
    }
    item Row0
    {
        position 100 200
        Resource_Count
    }
}
dialog No_Row_Items
{
    item Bank
    {
        position 10 0
        Row_Count 2
        Row_Stem Row
    }
}
dialog Huge_Counts
{
    item Bank
    {
        position 10 0
        Row_Count 99999999999
        Row_Stem Row
    }
    item Row0
    {
        position 100 200
        Resource_Count 99999999999
    }
}
dialog Counts_With_Tails
{
    item Bank
    {
        position 10 0
        Row_Count 2rows
        Row_Stem Row
    }
    item Row0
    {
        position 100 200
        Resource_Count 3.9
    }
    item Row1
    {
        position 100 150
        Resource_Count -2
    }
}
dialog Turned_Step
{
    item Bank
    {
        position 20 0
        orientation 90
        Row_Count 1
        Row_Stem Row
    }
    item Row0
    {
        position 100 200
        Resource_Count 3
    }
}
)";

// The count of pixels of the entries' orange text in the rectangle.
int orangeIn(const rentest::Frame& frame, int x0, int y0, int x1, int y1)
{
    return frame.count(std::uint32_t(x0), std::uint32_t(y0), std::uint32_t(x1), std::uint32_t(y1),
                       [](std::uint32_t p) {
                           // The pixel carries red in bits 16 to 23, green in 8 to 15 and blue in
                           // the lowest eight.
                           const int r = int(p >> 16) & 255, g = int(p >> 8) & 255, b = int(p) & 255;
                           // Red has to be strong and clearly ahead of green, with little blue. A
                           // pixel of (255, 140, 0) passes, while white fails because its red does
                           // not exceed its green by more than 40.
                           return r > 180 && r > g + 40 && b < 120;
                       });
}
} // namespace

// Checks the layout twice, once as numbers and once as pixels, so that an entry which knows its
// slot but draws its text elsewhere is caught too.
TEST(VLGuiResourceBank, BankTestLaysOutFiveSlotsRowByRowAndShowsItsEntriesOnThem)
{
    screentest::runScreen([](ScreenApp& app) {
        const VLGuiScaffoldRoot root(dialog("Bank_Test"));
        new VLGuiDialogArt(dialog("Bank_Test").itemData("Backdrop"), root);
        VLGuiResourceBank bank(dialog("Bank_Test"), "Bank");
        EXPECT_EQ(slotsOf(bank),
                  (std::vector<std::string>{"(100, 200)", "(110, 200)", "(120, 200)", "(100, 150)", "(110, 150)"}));
        std::vector<std::string> log;
        for (const char* name : {"1", "2", "3", "4", "5"})
            new NamedEntry(bank, name, log, &root);
        ASSERT_EQ(bank.entryCount(), 5u);
        // The cast holds because the test puts nothing but NamedEntry objects into this bank.
        EXPECT_EQ(text(static_cast<NamedEntry&>(bank.entry(4)).at()), "(110, 150)");
        EXPECT_EQ(bank.entry(2).entryName(), "3") << "in arrival order";
        app.frames(2);
        const rentest::Frame frame = screentest::picture("bank_test_entries");
        // A text hangs below its slot, centred on it: window row 480 - y and down.
        for (std::size_t i = 0; i < bank.slotCount(); ++i)
        {
            const MexPoint2d slot = bank.slot(i).position();
            // Slots count y upwards and the picture counts rows downwards from 480. For the last
            // slot, (110, 150), x is 110 and y is 330, so the search covers columns from 107 and
            // rows from 330 to about 348. Slots in a row are only 10 apart, and the narrow width
            // keeps a neighbour's digit out.
            const int x = int(slot.x()), y = 480 - int(slot.y());
            EXPECT_GT(orangeIn(frame, x - 3, y, x + 4, y + 18), 4) << "entry " << i + 1 << " at " << text(slot);
        }
        // The first row hangs from window row 280, so a band ending at 270 must stay empty. In the
        // same way the third slot is at x 120, and nothing may show from 130 on.
        EXPECT_EQ(orangeIn(frame, 0, 0, 640, 270), 0) << "nothing above the first row";
        EXPECT_EQ(orangeIn(frame, 130, 0, 640, 480), 0) << "nothing right of the third slot";
        // The entries were made with new and have no other owner here. They must go while the
        // bank, the root and the log still exist, since their destructors use all three.
        bank.deleteAllEntries();
    });
}

// The log lies outside the inner block because the stranger, a local object, still writes its
// "deleted" line when the block ends.
TEST(VLGuiResourceBank, EntriesStandInArrivalOrderAndTheOnesAfterALeavingEntryMoveUp)
{
    screentest::runScreen([](ScreenApp&) {
        screentest::readDialogs(BROKEN_BANKS);
        std::vector<std::string> log;
        {
            // Three slots: the fourth entry starts again at the first.
            VLGuiResourceBank bank(dialog("Missing_Row"), "Bank");
            // The bank asks for two rows, but only Row0 exists, with three slots. The missing row
            // adds nothing and does not spoil the one that is there.
            ASSERT_EQ(bank.slotCount(), 3u);
            ctl_vector<NamedEntry*> entries;
            for (const char* name : {"a", "b", "c", "d"})
                entries.push_back(new NamedEntry(bank, name, log, nullptr));
            EXPECT_EQ(text(entries[3]->at()), "(100, 200)");
            EXPECT_EQ(text(bank.slot(7).position()), "(110, 200)") << "7 modulo 3";

            // Removing the second tells the third and the fourth where to stand now, in order.
            delete entries[1];
            // The entries behind the gap slide down by one index: c goes from 2 to 1, and d from 3
            // to 2. For d that means leaving the first slot, which it shared with a, for the
            // third. The entry a stands before the gap and is not told anything.
            EXPECT_EQ(log, (std::vector<std::string>{"c to (110, 200)", "d to (120, 200)", "deleted b"}));
            ASSERT_EQ(bank.entryCount(), 3u);
            EXPECT_EQ(bank.entry(1).entryName(), "c");

            // An entry of another bank changes nothing here.
            log.clear();
            // The stranger belongs to the second bank, so the first must recognise that it does
            // not hold the entry and neither shorten its list nor send anyone to a new slot.
            VLGuiResourceBank other(dialog("Bank_Test"), "Bank");
            NamedEntry stranger(other, "x", log, nullptr);
            bank.removeEntry(&stranger);
            EXPECT_EQ(bank.entryCount(), 3u);
            EXPECT_TRUE(log.empty());

            // Deleted from the last to the first, none told to move.
            bank.deleteAllEntries();
            // The order is what keeps the log free of moves. Had a gone first, c and d would have
            // been told to move up before being deleted themselves.
            EXPECT_EQ(log, (std::vector<std::string>{"deleted d", "deleted c", "deleted a"}));
            EXPECT_EQ(bank.entryCount(), 0u);
        }
    });
}

// One table covers counts of zero, empty and malformed counts, missing rows and a turned step.
// Banks that end up without slots are also given entries, and the oversized counts are tried
// separately after the loop.
TEST(VLGuiResourceBank, BankItemsReadTheirCountsByTheLeadingIntegerAndWarnOnceWithoutSlots)
{
    screentest::runScreen([](ScreenApp&) {
        screentest::readDialogs(BROKEN_BANKS);
        struct Case
        {
            const char* dialog;
            std::vector<std::string> slots;
            // The warning's text, empty for none.
            std::string warning;
        };
        // Counts_With_Tails reads "2rows" as 2 and "3.9" as 3, while "-2" gives its row no slots;
        // three slots remain and no warning is due. Turned_Step starts at (100, 200), moves 20
        // along x to (120, 200) and turns by 90 degrees, so the next 20 point upwards and end at
        // (120, 220). Missing_Row shows that a lacking row warns even when slots are found.
        const Case cases[] = {
            {"No_Rows", {}, "The resource bank 'Bank' of the dialog 'no_rows' has no slots"},
            {"Empty_Rows", {}, "The resource bank 'Bank' of the dialog 'empty_rows' has no slots"},
            {"Missing_Row", {"(100, 200)", "(110, 200)", "(120, 200)"},
             "The resource bank 'Bank' of the dialog 'missing_row' lacks its row items 'row1'\n"},
            {"No_Row_Items", {}, "of the dialog 'no_row_items' lacks its row items 'row0', 'row1' and has no slots"},
            {"Counts_With_Tails", {"(100, 200)", "(110, 200)", "(120, 200)"}, ""},
            // The step applies in each slot's own frame: a quarter turn and 20 along its x.
            {"Turned_Step", {"(100, 200)", "(120, 200)", "(120, 220)"}, ""},
        };
        BaseUserError& errors = BaseUserError::instance();
        for (const Case& c : cases)
        {
            std::ostringstream written;
            // The stream is redirected before the bank is built, since the warning comes from its
            // constructor. The counter runs on across the cases, so only the difference tells how
            // many warnings this bank gave.
            errors.setStream(&written);
            const std::uint32_t before = errors.warningCount();
            VLGuiResourceBank bank(dialog(c.dialog), "Bank");
            EXPECT_EQ(errors.warningCount() - before, c.warning.empty() ? 0u : 1u)
                << c.dialog << ": " << written.str();
            // The stream is a local of the loop body, so the pointer to it is withdrawn before the
            // body ends. The check above is an EXPECT for the same reason: an ASSERT would leave
            // the function with the pointer still set.
            errors.setStream(nullptr);
            EXPECT_EQ(slotsOf(bank), c.slots) << c.dialog;
            if (!c.warning.empty())
            {
                EXPECT_NE(written.str().find(c.warning), std::string::npos) << written.str();
            }
            if (!c.slots.empty())
                continue;
            // Every entry stands at the bank item's own position.
            std::vector<std::string> log;
            // These entries live on the stack and leave the bank through their destructors, second
            // before first, while the log and the bank still exist. deleteAllEntries must not be
            // used on them.
            NamedEntry first(bank, "a", log, nullptr);
            NamedEntry second(bank, "b", log, nullptr);
            EXPECT_EQ(text(first.at()), "(10, 0)") << c.dialog;
            EXPECT_EQ(text(second.at()), "(10, 0)") << c.dialog;
            // Without slots there is no count to take the index modulo of, so an index far beyond
            // the entries has to give the bank's own position as well.
            EXPECT_EQ(text(bank.slot(5).position()), "(10, 0)") << c.dialog;
        }

        // Counts beyond what a screen holds: the layout stops, and says so.
        std::ostringstream written;
        errors.setStream(&written);
        const std::uint32_t before = errors.warningCount();
        const VLGuiResourceBank huge(dialog("Huge_Counts"), "Bank");
        EXPECT_EQ(errors.warningCount() - before, 1u) << written.str();
        errors.setStream(nullptr);
        // Both counts ask for 99999999999, more than 32 bits can hold, and the layout is cut at
        // 1024 slots. The last one has index 1023 and lies 1023 steps of 10 from x 100, which
        // gives 10330.
        ASSERT_EQ(huge.slotCount(), 1024u);
        EXPECT_EQ(text(huge.slot(1023).position()), "(10330, 200)");
        EXPECT_NE(written.str().find("'huge_counts' stops at 1024 rows and 1024 slots"), std::string::npos)
            << written.str();
    });
}

TEST(VLGuiResourceBank, TheOverlaysBanksLayOutTheInventoryRowTheConversationColumnAndTheAlertColumns)
{
    screentest::runScreen([](ScreenApp& app) {
        const VLGuiDialogData& overlay = dialog("Ingame_Gui_Overlay");
        // The entries' text stands on Bank_Test's backdrop, whose viewport is the overlay's.
        const VLGuiScaffoldRoot root(dialog("Bank_Test"));
        new VLGuiDialogArt(dialog("Bank_Test").itemData("Backdrop"), root);
        VLGuiResourceBank inventory(overlay, "Inventory_Resource_Bank");
        VLGuiResourceBank conversations(overlay, "Conversation_Resource_Bank");
        VLGuiResourceBank alerts(overlay, "Player_Alert_Resource_Bank");
        // The counts are asserted and not just expected, because the checks below ask for the last
        // index of a bank, and a shorter one would quietly start again from its first slot.
        ASSERT_EQ(inventory.slotCount(), 12u);
        ASSERT_EQ(conversations.slotCount(), 4u);
        ASSERT_EQ(alerts.slotCount(), 10u) << "one for each alert slot";
        EXPECT_EQ(text(inventory.slot(11).position()), "(524, 30)");
        EXPECT_EQ(text(conversations.slot(3).position()), "(30, 256)");
        EXPECT_EQ(text(alerts.slot(4).position()), "(600, 224)");
        // Index 4 is the last slot of the first alert column and index 5 begins the second, 44
        // further left and back up at y 400.
        EXPECT_EQ(text(alerts.slot(5).position()), "(556, 400)");
        EXPECT_EQ(overlay.itemData("Player_Alert_Resource_Bank").property("Expiry_Time"),
                  ctl_vector<string>{"7.0"});

        std::vector<std::string> log;
        for (VLGuiResourceBank* pBank : {&inventory, &conversations, &alerts})
            for (std::size_t i = 0; i < pBank->slotCount(); ++i)
                new NamedEntry(*pBank, std::to_string(i + 1), log, &root);
        app.frames(2);
        const rentest::Frame frame = screentest::picture("overlay_banks");
        for (const VLGuiResourceBank* pBank : {&inventory, &conversations, &alerts})
            for (std::size_t i = 0; i < pBank->slotCount(); ++i)
            {
                const MexPoint2d slot = pBank->slot(i).position();
                // The names reach two digits here, so the search is wider than in the Bank_Test
                // picture. The last inventory slot, (524, 30), is looked for from x 515 to about
                // 534 and from row 450 to about 468.
                const int x = int(slot.x()), y = 480 - int(slot.y());
                EXPECT_GT(orangeIn(frame, x - 9, y, x + 10, y + 18), 4) << "at " << text(slot);
            }
        // As the entries draw on the root and write to the log, they are deleted before those go
        // out of scope, bank by bank.
        for (VLGuiResourceBank* pBank : {&inventory, &conversations, &alerts})
            pBank->deleteAllEntries();
    });
}
