// The quick battle's player selection model on parameter data with three wizards, A, B and C
// ("wizard_law", "wizard_chaos", "wizard_third"), of which B is not available: stepping, taking a
// wizard or race from another slot, records that give one wizard to two slots, and writing back.

#include "game/screens/frontend/qbspplayerselection.hpp"

#include "game/screens/core/guimanager.hpp"
#include "game/screens/core/tests/screenapp.hpp"
#include "game/screens/core/widgetlistener.hpp"

#include "game/data/dataparser.hpp"
#include "game/data/generaldata.hpp"

#include "simulation/metavariable.hpp"
#include "simulation/variableholder.hpp"
#include "system/metafile.hpp"
#include "system/pathname.hpp"

#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{
using Slots = VLGuiQBSPOptions::Slots;
constexpr int A = 0;
constexpr int B = 1;
constexpr int C = 2;
constexpr int none = -1;

void setAvailable(const char* name, int value)
{
    SimVariableHolder& variables = VLGuiManager::instance().globalVariables();
    if (SimMetaVariable* pVariable = variables.variable(name))
        pVariable->value(value);
    else
        variables.add(new SimMetaVariable(name, value));
}

// The demo's parameter data with a third wizard name, read from disk.
std::unique_ptr<VLPhysDataParser> threeWizards()
{
    std::string text = testsupport::readFile("data/parmdata.dat");
    const std::string chaos = "wizard_chaos models/wizard_chaos.lod models/wizard_chaos.cdf\n";
    const std::size_t at = text.find(chaos);
    EXPECT_NE(at, std::string::npos);
    text.insert(at + chaos.size(), "wizard_third models/wizard_law.lod models/wizard_law.cdf\n");
    testsupport::writeFile("data/three_wizards.dat", text);
    SysMetaFile::setUseMetaFile(false);
    auto pParser = std::make_unique<VLPhysDataParser>(SysPathName("data/three_wizards.dat"),
                                                       SysPathName("data/popshapes.dat"));
    SysMetaFile::setUseMetaFile(true);
    EXPECT_EQ(pParser->generalData().nWizardNames(), 3u);
    setAvailable("wizard_law_available", 1);
    setAvailable("wizard_chaos_available", 0);
    setAvailable("wizard_third_available", 1);
    return pParser;
}

Slots slotsOf(const std::vector<std::pair<int, VLGuiQBSPSlotSelection>>& open)
{
    Slots slots{};
    for (const auto& [slot, selection] : open)
        slots[static_cast<std::size_t>(slot)] = selection;
    return slots;
}

int wizardOf(const VLGuiQBSPPlayerSelection& model, int slot)
{
    int wizard = none;
    return model.wizardOf(slot, &wizard) ? wizard : none;
}

int raceOf(const VLGuiQBSPPlayerSelection& model, int slot)
{
    int race = none;
    return model.raceOf(slot, &race) ? race : none;
}

// Hears the model as a slot control would, noting each change as (slot, kind).
struct ChangeLog : VLGuiWidgetListener
{
    explicit ChangeLog(VLGuiQBSPPlayerSelection& m) : model(m) { model.addListener(this); }
    ~ChangeLog() override { model.removeListener(this); }
    void widgetNotified(VLGuiNotifyingWidget*) override
    {
        for (int slot = 0; slot <= VLGuiQBSPPlayerSelectionBase::noSlot; ++slot)
            if (int kind = 0; model.changeFor(slot, &kind))
                changes.emplace_back(slot, kind);
    }
    VLGuiQBSPPlayerSelection& model;
    std::vector<std::pair<int, int>> changes;
};
} // namespace

TEST(VLGuiQBSPPlayerSelection, SteppingSkipsHeldAndUnavailableWizardsAndOnlyTheFirstSlotTakes)
{
    screentest::runScreen([](screentest::ScreenApp&) {
        const std::unique_ptr<VLPhysDataParser> pData = threeWizards();
        const VLPhysGeneralData& data = pData->generalData();
        {
            VLGuiQBSPPlayerSelection model(slotsOf({{0, {false, A, 1}}}), data);
            EXPECT_FALSE(model.isAvailable(B));
            EXPECT_TRUE(model.nextWizard(0, true));
            EXPECT_EQ(wizardOf(model, 0), C) << "B is not available";
            EXPECT_TRUE(model.nextWizard(0, true));
            EXPECT_EQ(wizardOf(model, 0), A) << "from C round to a free A";
            EXPECT_TRUE(model.previousWizard(0, true));
            EXPECT_EQ(wizardOf(model, 0), C) << "back from A round to C";
            EXPECT_TRUE(model.previousWizard(0, true));
            EXPECT_EQ(wizardOf(model, 0), A);
        }
        {
            // A computer slot on C with A held: its step skips A and comes back to C.
            VLGuiQBSPPlayerSelection model(slotsOf({{0, {false, A, 1}}, {3, {false, C, 2}}}), data);
            ChangeLog log(model);
            EXPECT_TRUE(model.nextWizard(3, false));
            EXPECT_EQ(wizardOf(model, 3), C);
            EXPECT_EQ(wizardOf(model, 0), A);
            EXPECT_TRUE(log.changes.empty());

            // Slot 0 from C's neighbour: stepping back from A onto C takes it; slot 3 is told and,
            // stepping on, finds A that slot 0 let go.
            EXPECT_TRUE(model.previousWizard(0, true));
            EXPECT_EQ(wizardOf(model, 0), C);
            EXPECT_EQ(wizardOf(model, 3), none);
            ASSERT_EQ(log.changes, (std::vector<std::pair<int, int>>{{3, VLGuiQBSPPlayerSelectionBase::WIZARD_TAKEN}}));
            EXPECT_TRUE(model.nextWizard(3, false));
            EXPECT_EQ(wizardOf(model, 3), A);

            // Now every available wizard is held: a third slot finds none.
            EXPECT_FALSE(model.nextWizard(5, false));
            EXPECT_EQ(wizardOf(model, 5), none);
            // Slot 0 takes A back and lets C go, which slot 3, told, steps on to.
            EXPECT_TRUE(model.assignWizard(0, A, true));
            EXPECT_EQ(wizardOf(model, 0), A);
            EXPECT_EQ(wizardOf(model, 3), none);
            EXPECT_EQ(log.changes.size(), 2u);
            EXPECT_TRUE(model.nextWizard(3, false));
            EXPECT_EQ(wizardOf(model, 3), C);
        }
    });
}

TEST(VLGuiQBSPPlayerSelection, RacesLocksRecordsAndWritingBack)
{
    screentest::runScreen([](screentest::ScreenApp&) {
        const std::unique_ptr<VLPhysDataParser> pData = threeWizards();
        const VLPhysGeneralData& data = pData->generalData();
        // One wizard and one race in two open slots: the lower slot has them.
        const Slots record = slotsOf({{0, {false, C, 8}}, {2, {false, C, 8}}, {4, {false, A, 1}}});
        VLGuiQBSPPlayerSelection model(record, data);
        EXPECT_EQ(wizardOf(model, 0), C);
        EXPECT_EQ(raceOf(model, 0), 8);
        EXPECT_EQ(wizardOf(model, 2), none);
        EXPECT_EQ(raceOf(model, 2), none);
        EXPECT_EQ(wizardOf(model, 4), A);
        bool locked = true;
        ASSERT_TRUE(model.isLocked(2, &locked));
        EXPECT_FALSE(locked);
        EXPECT_FALSE(model.isLocked(8, &locked));
        EXPECT_FALSE(model.setLocked(-1, true));

        ChangeLog log(model);
        // Races: the next free one, round from 8 to 1; race 1 is slot 4's.
        EXPECT_TRUE(model.nextRace(2, false));
        EXPECT_EQ(raceOf(model, 2), 2) << "past 8 and slot 4's 1";
        EXPECT_TRUE(model.nextRace(0, true));
        EXPECT_EQ(raceOf(model, 0), 1) << "slot 0 takes slot 4's race";
        EXPECT_EQ(raceOf(model, 4), none);
        EXPECT_FALSE(model.assignRace(4, 2, false)) << "held by slot 2";
        EXPECT_TRUE(model.assignRace(4, 5, false));
        EXPECT_FALSE(model.assignRace(4, 9, true)) << "no race 9";
        EXPECT_FALSE(model.assignWizard(4, 3, true)) << "no fourth wizard";

        ASSERT_TRUE(model.setLocked(4, true));
        int kind = 0;
        ASSERT_TRUE(model.changeFor(4, &kind));
        EXPECT_EQ(kind, VLGuiQBSPPlayerSelectionBase::SLOT_LOCKED);
        EXPECT_FALSE(model.changeFor(0, &kind));
        EXPECT_EQ(log.changes, (std::vector<std::pair<int, int>>{{4, VLGuiQBSPPlayerSelectionBase::RACE_TAKEN},
                                                                  {4, VLGuiQBSPPlayerSelectionBase::SLOT_LOCKED}}));

        // Written back: slot 4 is locked and keeps the record's values; slot 2 has no wizard and
        // keeps the record's; the races held go to their slots.
        VLGuiQBSPOptions options;
        options.slots_ = record;
        model.writeBack(options);
        EXPECT_EQ(options.slots_[0], (VLGuiQBSPSlotSelection{false, C, 1}));
        EXPECT_EQ(options.slots_[2], (VLGuiQBSPSlotSelection{false, C, 2}));
        EXPECT_EQ(options.slots_[4], (VLGuiQBSPSlotSelection{true, A, 1})) << "only the flag of a locked slot";
        EXPECT_TRUE(options.slots_[7].locked);
    });
}
