/*
 * Checks the sheet that gathers a scenario's milestones, dispositions, race scores, outcome and
 * conclusion text. The small tests set one kind of entry and read it back to fix the rule for
 * defaults, duplicates and order. The larger ones send a sheet through saved and load, compare the
 * bytes of a second save with the first, and damage chosen bytes to see the load refuse them. Race
 * numbers by name live in the sheet but stay out of the saved form.
 */
#include "game/logic/scenario/milestone.hpp"
#include "game/logic/scenario/racedata.hpp"
#include "game/logic/scenario/score.hpp"
#include "game/logic/scenario/scoresheet.hpp"
#include "game/logic/scenario/tests/recordsfixture.hpp"

#include <gtest/gtest.h>

#include <sstream>

using scntest::load;
using scntest::saved;

namespace
{
// Loads through a pointer, so the load itself creates the sheet and the caller must delete it. The
// error text goes to pError and is empty on success; the pointer starts as null, which is what
// comes back if the load fails before setting it.
VLLogScoreSheet* readSheet(const scntest::Bytes& bytes, std::string* pError)
{
    VLLogScoreSheet* pSheet = nullptr;
    *pError = load(bytes, pSheet);
    return pSheet;
}

// A sheet with two milestones (one completed), dispositions and two scores.
void fill(VLLogScoreSheet& sheet)
{
    // The sheet takes over the milestones made here; nothing else in these tests deletes them. m1
    // stays open with 10 points and m2 is completed with 25, so a full sheet totals 35 with 25
    // earned.
    sheet.addMilestone(new VLLogScenarioMilestone("m1", 12, 10));
    sheet.addMilestone(new VLLogScenarioMilestone("m2", 13, 25));
    sheet.milestone("m2").markCompleted();
    sheet.setDisposition("law", "chaos", Disposition::ENEMY);
    sheet.setDisposition("ann", "law", Disposition::PARTY_MEMBER);
    VLLogScore law(1);
    law.countChiefUpgrade();
    sheet.addRaceScore("law", law);
    sheet.addRaceScore("chaos", VLLogScore(2));
    sheet.setOutcome(VLLogScoreSheet::VICTORY);
    sheet.setConclusionString(4711);
    // Set so that the round trip can show this entry missing after a read.
    sheet.setRaceOfName("ann", 1);
}
} // namespace

TEST(ScoreSheet, AnEmptySheetWritesItsTotalThreeZeroCountsItsOutcomeAndItsText)
{
    const VLLogScoreSheet sheet;
    const VLLogScoreSheet* pSheet = &sheet;
    const scntest::Bytes bytes = saved(pSheet);
    // The facade's and the body's pointer headers, then the body.
    EXPECT_EQ(scntest::hex(bytes, 0, 12), "03 00 64 00 00 00 03 00 65 00 00 00");
    // After 12 bytes of headers come 9 for the total, 12 for the counts, 4 for the outcome, 9 for
    // the text id and 8 for the ends. The ends repeat the header numbers in reverse, 65 before 64,
    // because the body closes inside the facade.
    EXPECT_EQ(scntest::hex(bytes, 12), "00 66 00 00 00 00 00 00 00 "  // framed experience total 0
                                       "00 00 00 00 00 00 00 00 00 00 00 00 " // three raw zero counts
                                       "00 00 00 00 "                  // raw outcome
                                       "00 67 00 00 00 00 00 00 00 "  // framed conclusion text id
                                       "65 00 00 00 64 00 00 00");      // the pointers' ends
    std::string error;
    VLLogScoreSheet* pRead = readSheet(bytes, &error);
    ASSERT_EQ(error, "");
    // Saving the read sheet again and comparing bytes covers every saved field at once, including
    // those without a getter used here.
    EXPECT_EQ(saved(static_cast<const VLLogScoreSheet*>(pRead)), bytes);
    delete pRead;
}

TEST(ScoreSheet, DispositionsDefaultToNeutralAndToSameRaceForANameWithItself)
{
    VLLogScoreSheet sheet;
    EXPECT_EQ(sheet.disposition("a", "b"), Disposition::NEUTRAL);
    EXPECT_EQ(sheet.disposition("a", "a"), Disposition::SAME_RACE);
    sheet.setDisposition("a", "b", Disposition::ENEMY);
    EXPECT_EQ(sheet.disposition("a", "b"), Disposition::ENEMY);
    EXPECT_EQ(sheet.disposition("b", "a"), Disposition::NEUTRAL) << "only one direction is stored";
    // Same race is only the default for a name with itself; a stored entry overrides it.
    sheet.setDisposition("a", "a", Disposition::ALLY);
    EXPECT_EQ(sheet.disposition("a", "a"), Disposition::ALLY);
    sheet.setDisposition("a", "b", Disposition::ALLY);
    EXPECT_EQ(sheet.disposition("a", "b"), Disposition::ALLY);
}

TEST(ScoreSheet, RaceNamesKeepTheFirstAndSetRaceNamesStartsAfresh)
{
    VLLogScoreSheet sheet;
    sheet.setRaceOfName("ann", 3);
    sheet.setRaceOfName("ann", 4);
    EXPECT_EQ(sheet.raceOfName("ann"), 3);

    ctl_pvector<VLLogRaceData> races;
    VLLogRaceData law(VLLogRaceType::PC, 1, "law");
    VLLogRaceData chaos(VLLogRaceType::AI, 2, "chaos");
    // A second "law" with number 3 follows the first with number 1, so the lookup below shows that
    // the earlier entry wins.
    VLLogRaceData again(VLLogRaceType::AI, 3, "law");
    races.push_back(&law);
    races.push_back(&chaos);
    races.push_back(&again);
    sheet.setRaceNames(races);
    EXPECT_FALSE(sheet.hasRaceOfName("ann")) << "entries of the campaign file are dropped";
    EXPECT_EQ(sheet.raceOfName("law"), 1);
    EXPECT_EQ(sheet.raceOfName("chaos"), 2);
}

TEST(ScoreSheet, OutcomeNamesAndWords)
{
    struct Case
    {
        const char* word;
        VLLogScoreSheet::ScenarioOutcome outcome;
    };
    // Matching is exact and case-sensitive, and a word that is not recognised gives NOT_CONCLUDED
    // instead of an error. "draw" falls there too, although DRAW is an outcome and prints its
    // name.
    for (const Case& c : {Case{"victory", VLLogScoreSheet::VICTORY}, Case{"defeat", VLLogScoreSheet::DEFEAT},
                          Case{"Victory", VLLogScoreSheet::NOT_CONCLUDED},
                          Case{"not_concluded", VLLogScoreSheet::NOT_CONCLUDED},
                          Case{"draw", VLLogScoreSheet::NOT_CONCLUDED}})
        EXPECT_EQ(VLLogScoreSheet::scenarioOutcomeFromName(c.word), c.outcome) << c.word;
    std::ostringstream out;
    // An outcome value without a name prints nothing, hence the two bars side by side in the
    // expected text.
    out << VLLogScoreSheet::DRAW << "|" << static_cast<VLLogScoreSheet::ScenarioOutcome>(7) << "|"
        << VLLogScoreSheet::NOT_CONCLUDED;
    EXPECT_EQ(out.str(), "DRAW||NOT_CONCLUDED");
    VLLogScoreSheet sheet;
    EXPECT_EQ(sheet.outcome(), VLLogScoreSheet::NOT_CONCLUDED);
    EXPECT_FALSE(sheet.hasConclusionString());
}

TEST(ScoreSheet, ScoresKeepTheFirstUnderANameAndAreFoundByRace)
{
    VLLogScoreSheet sheet;
    VLLogScore first(2);
    first.countChiefUpgrade();
    sheet.addRaceScore("blue", first);
    // Dropped, because "blue" is taken. That is why race 3 has no score below, and why "blue"
    // keeps race 2 and its one chief upgrade.
    sheet.addRaceScore("blue", VLLogScore(3));
    sheet.addRaceScore("azure", VLLogScore(2));
    EXPECT_EQ(sheet.raceScore("blue").race(), 2);
    EXPECT_EQ(sheet.raceScore("blue").chiefUpgrades(), 1);
    EXPECT_TRUE(sheet.hasScoreOfRace(2));
    EXPECT_FALSE(sheet.hasScoreOfRace(3));
    // Both "blue" and "azure" hold race 2, and the search runs in name order rather than the order
    // of adding.
    EXPECT_EQ(sheet.nameOfScoreOfRace(2), "azure") << "the first in name order";
}

TEST(ScoreSheet, AMilestoneWithAnIdentifierPresentIsDiscardedButItsPointsCount)
{
    VLLogScoreSheet sheet;
    sheet.addMilestone(new VLLogScenarioMilestone("m1", 12, 10));
    sheet.addMilestone(new VLLogScenarioMilestone("m1", 99, 7));
    sheet.addMilestone(new VLLogScenarioMilestone("a0", 5, 0));
    EXPECT_EQ(sheet.milestoneCount(), 2u);
    EXPECT_EQ(sheet.milestone("m1").textId(), 12u);
    // 10 + 7 + 0 = 17, while only two milestones remain.
    EXPECT_EQ(sheet.milestoneExperience(), 17) << "the discarded one's points were read before it went";
    EXPECT_EQ(sheet.completedMilestonesExperience(), 0);
    // Index order follows the identifiers, so a0 comes first although it was added last.
    EXPECT_EQ(sheet.milestoneAt(0).identifier(), "a0");
    sheet.milestone("a0").markCompleted();
    sheet.milestone("a0").markCompleted();
    EXPECT_TRUE(sheet.milestone("a0").isCompleted());
    EXPECT_EQ(sheet.completedMilestonesExperience(), 0);
    sheet.milestone("m1").markCompleted();
    // Only the kept m1 counts here: 10, without the 7 of its discarded namesake.
    EXPECT_EQ(sheet.completedMilestonesExperience(), 10);

    std::ostringstream out;
    out << VLLogScenarioMilestone("m1", 12, 10);
    EXPECT_EQ(out.str(), "VLLogScenarioMilestone: 'm1' (IDS = 12) 10xp [not completed]\n");
}

TEST(ScoreSheet, AFullSheetSurvivesAWriteAndARead)
{
    VLLogScoreSheet sheet;
    fill(sheet);
    const VLLogScoreSheet* pSheet = &sheet;
    const scntest::Bytes bytes = saved(pSheet);
    std::string error;
    VLLogScoreSheet* pRead = readSheet(bytes, &error);
    ASSERT_EQ(error, "");
    ASSERT_NE(pRead, nullptr);
    EXPECT_EQ(saved(static_cast<const VLLogScoreSheet*>(pRead)), bytes);
    EXPECT_EQ(pRead->milestoneCount(), 2u);
    EXPECT_TRUE(pRead->milestone("m2").isCompleted());
    EXPECT_FALSE(pRead->milestone("m1").isCompleted());
    EXPECT_EQ(pRead->milestoneExperience(), 35);
    EXPECT_EQ(pRead->completedMilestonesExperience(), 25);
    EXPECT_EQ(pRead->disposition("law", "chaos"), Disposition::ENEMY);
    EXPECT_EQ(pRead->disposition("ann", "law"), Disposition::PARTY_MEMBER);
    EXPECT_EQ(pRead->raceScore("law").chiefUpgrades(), 1);
    EXPECT_EQ(pRead->raceScore("chaos").race(), 2);
    EXPECT_EQ(pRead->outcome(), VLLogScoreSheet::VICTORY);
    EXPECT_EQ(pRead->conclusionString(), 4711u);
    EXPECT_FALSE(pRead->hasRaceOfName("ann")) << "race numbers are not saved";

    std::ostringstream out;
    out << *pRead;
    const std::string banner(76, '*');
    // One line break, 76 stars and their line break make 77, then 20 characters for the title line
    // and the blank line after it.
    EXPECT_EQ(out.str().substr(0, 1 + 77 + 20), "\n" + banner + "\nVLLogScoreSheet...\n\n");
    EXPECT_NE(out.str().find("Dispositions...\n  'ann', 'law': PARTY_MEMBER\n  'law', 'chaos': ENEMY\n"),
              std::string::npos)
        << out.str();
    delete pRead;
}

TEST(ScoreSheet, ADamagedSheetGivesAClearError)
{
    VLLogScoreSheet sheet;
    fill(sheet);
    const VLLogScoreSheet* pSheet = &sheet;
    const scntest::Bytes bytes = saved(pSheet);
    // The last "chaos" is the first score's name, its raw length before it.
    std::size_t nameAt = 0;
    // Later matches overwrite earlier ones, so the loop ends on the last "chaos", past those in
    // the dispositions. Starting at 4 keeps i - 4 from going below zero, and nameAt then points at
    // the 4-byte length in front of the name.
    for (std::size_t i = 4; i + 5 <= bytes.size(); ++i)
        if (std::string(bytes.begin() + i, bytes.begin() + i + 5) == "chaos")
            nameAt = i - 4;
    // 0 doubles as "not found".
    ASSERT_NE(nameAt, 0u);
    scntest::Bytes longName = bytes;
    // This is the second byte of a length stored low byte first, so 5 becomes 0x7f05, or 32517.
    longName[nameAt + 1] = 0x7f; // a name far longer than the bytes left
    scntest::Bytes badOutcome = bytes;
    // Counted from the end: 8 bytes of pointer ends, 9 of framed text id, then the 4 of the
    // outcome, whose low byte becomes 6.
    badOutcome[bytes.size() - 8 - 9 - 4] = 6;
    struct Case
    {
        const char* what;
        scntest::Bytes bytes;
        const char* error;
    };
    // The cut sheet has an empty expected text, which any message contains, so that case only asks
    // for some error. The other two must also name what was wrong.
    const Case cases[] = {
        {"a name longer than the bytes left", longName, "string length"},
        {"an unknown outcome", badOutcome, "outcome"},
        {"cut short", scntest::Bytes(bytes.begin(), bytes.begin() + bytes.size() / 2), ""},
    };
    for (const Case& c : cases)
    {
        std::string error;
        delete readSheet(c.bytes, &error);
        EXPECT_NE(error, "") << c.what;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
    }
}
