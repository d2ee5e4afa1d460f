/*
 * Checks the cast of characters: one owner that keeps its characters sorted by label, with the
 * player character and the stage as further views of the same objects. Most of the work is on
 * keeping those views right when a character is added twice, removed or renamed. A rename takes
 * two steps, first on the character and then in the cast, and the cast needs the old label for the
 * second. The last tests write a cast to bytes, read it back, and then read damaged bytes, which
 * must give an error and no player character.
 */
#include "game/logic/scenario/cast.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/scoresheet.hpp"
#include "game/logic/scenario/tests/recordsfixture.hpp"

#include "game/data/classdata.hpp"
#include "game/data/dataparser.hpp"
#include "game/data/objectdata.hpp"

#include <gtest/gtest.h>

#include <sstream>

using scntest::load;
using scntest::saved;

namespace
{
// The demo data must be in place before a character is built, because its constructor takes the
// statistics from the data of its class.
class Cast : public testing::Test
{
protected:
    void SetUp() override { scntest::useDemoData(); }

    // The result is meant for VLLogCastOfCharacters::add, which takes ownership, so the tests do
    // not delete it themselves.
    static VLLogCharacterData* character(const char* name, const char* className = "wizard_law")
    {
        return new VLLogCharacterData(VLLogCharacterLabel(name, className));
    }
};

// Gives "name/class" in the order of the cast, so a comparison checks the sorting as well as who
// is there.
std::vector<std::string> namesOf(const ctl_pvector<VLLogCharacterData>& characters)
{
    std::vector<std::string> names;
    for (const VLLogCharacterData* pCharacter : characters)
        names.push_back(std::string(pCharacter->label().name) + "/" + std::string(pCharacter->label().className));
    return names;
}
} // namespace

TEST_F(Cast, ANewCharacterTakesItsStatisticsFromItsClass)
{
    const VLPhysDataParser& data = VLPhysDataParser::instance();
    const VLPhysClassStatistics& statistics = *data.classStatistics("wizard_law");
    const VLPhysWizardObjectData& wizard = *data.wizardObjectData("wizard_law");
    const VLLogCharacterData ann(VLLogCharacterLabel("ann", "wizard_law"));
    EXPECT_EQ(ann.maxHitPoints(), statistics.hitPoints());
    EXPECT_EQ(ann.attack(), statistics.meleeAttackSkill());
    EXPECT_EQ(ann.defence(), statistics.meleeDefenceSkill());
    EXPECT_EQ(ann.maxMana(), wizard.maxMana());
    EXPECT_EQ(ann.controlLimit(), wizard.controlLimit());
    EXPECT_EQ(ann.talismanCount(), 0);
    EXPECT_EQ(ann.displayNameId(), wizard.stringId());
    EXPECT_EQ(ann.isCameo(), wizard.isCameo());
    EXPECT_FALSE(ann.isOnStage());
    EXPECT_FALSE(ann.isDead());
    EXPECT_FALSE(ann.hasWizard());
    // These four statistics have a committed base and an optional ceiling. With base and current
    // value equal, a new character has no upgrade that could be refunded.
    for (const VLLogCharacterStatistic which : {MAX_HIT_POINTS, MAX_MANA, CONTROL_LIMIT, TALISMANS})
    {
        EXPECT_EQ(ann.impl().baseStatistic(which), ann.statistic(which)) << "committed at construction";
        EXPECT_FALSE(ann.impl().hasUpgradeLimit(which));
    }
    // What a new actor reads.
    const VLPhysStatisticsSource& source = ann;
    EXPECT_EQ(source.hitPoints(), ann.maxHitPoints());
    EXPECT_EQ(source.meleeAttackSkill(), ann.attack());
    EXPECT_EQ(source.meleeDefenceSkill(), ann.defence());
}

TEST_F(Cast, SettingAStatisticCommitsAllFourBases)
{
    VLLogCharacterData ann(VLLogCharacterLabel("ann", "wizard_law"));
    // Going through impl() changes the current value alone, so 500 stays uncommitted until a
    // setter of the character itself runs.
    ann.impl().setStatistic(MAX_HIT_POINTS, 500);
    EXPECT_NE(ann.impl().baseStatistic(MAX_HIT_POINTS), 500) << "the body alone does not commit";
    // Sets the mana and commits all four bases, so the 500 hit points left pending above become a
    // base too and can no longer be told from an original value.
    ann.setMaxMana(333);
    EXPECT_EQ(ann.impl().baseStatistic(MAX_HIT_POINTS), 500);
    EXPECT_EQ(ann.impl().baseStatistic(MAX_MANA), 333);
    // The value is taken as it is, with no lower bound at zero.
    ann.setStatistic(ATTACK, -4);
    EXPECT_EQ(ann.attack(), -4);
}

TEST_F(Cast, TheFirstOfTwoCharactersWithOneLabelStays)
{
    VLLogCastOfCharacters cast;
    VLLogCharacterData* pFirst = character("ann");
    cast.add(pFirst);
    // The newcomer loses: the cast deletes it and keeps the first object. A caller must not use a
    // pointer after adding it under a label that may be taken; look the character up with find
    // instead.
    cast.add(character("ann")); // deleted by the cast
    EXPECT_EQ(&cast.find(VLLogCharacterLabel("ann", "wizard_law")), pFirst);
    EXPECT_EQ(cast.characters().size(), 1u);
}

TEST_F(Cast, LabelsOrderByNameThenClass)
{
    VLLogCastOfCharacters cast;
    cast.add(character("bob"));
    cast.add(new VLLogCharacterData(VLLogCharacterLabel("ann", "c")));
    cast.add(new VLLogCharacterData(VLLogCharacterLabel("ann", "b")));
    // Added as bob, ann/c, ann/b and listed as ann/b, ann/c, bob: the name decides first, and the
    // class only between equal names.
    EXPECT_EQ(namesOf(cast.characters()), (std::vector<std::string>{"ann/b", "ann/c", "bob/wizard_law"}));
    EXPECT_TRUE(cast.contains(VLLogCharacterLabel("ann", "c")));
    EXPECT_FALSE(cast.contains(VLLogCharacterLabel("ann", "wizard_law")));
}

TEST_F(Cast, RemovingTakesOffStageAndForgetsThePlayerCharacter)
{
    VLLogCastOfCharacters cast;
    const VLLogCharacterLabel ann("ann", "wizard_law");
    const VLLogCharacterLabel bob("bob", "wizard_chaos");
    cast.add(character("ann"));
    cast.add(character("bob", "wizard_chaos"));
    cast.setPcCharacter(ann);
    cast.putOnStage(bob);
    cast.putOnStage(ann);
    ASSERT_EQ(cast.onStageCount(), 2u);
    // The stage keeps the order of entry: bob came first and has index 0, although ann sorts
    // before him in the cast.
    EXPECT_EQ(&cast.onStage(0), &cast.find(bob));

    // One call clears all the holders of ann: the cast, the stage, whose count falls from 2 to 1,
    // and the player character. Otherwise they would point at a deleted object.
    cast.remove(ann);
    EXPECT_FALSE(cast.hasPcCharacter());
    EXPECT_EQ(cast.onStageCount(), 1u);
    cast.remove(bob);
    EXPECT_EQ(cast.onStageCount(), 0u);
    EXPECT_TRUE(cast.characters().empty());
}

TEST_F(Cast, TheStageKeepsItsOrderAndEmptiesFromTheBack)
{
    VLLogCastOfCharacters cast;
    for (const char* name : {"c", "a", "b"})
    {
        cast.add(character(name));
        cast.putOnStage(VLLogCharacterLabel(name, "wizard_law"));
    }
    // Taken from the middle of c, a, b. The others close up without changing places, so b moves
    // from index 2 to index 1.
    cast.takeOffStage(VLLogCharacterLabel("a", "wizard_law"));
    EXPECT_FALSE(cast.find(VLLogCharacterLabel("a", "wizard_law")).isOnStage());
    ASSERT_EQ(cast.onStageCount(), 2u);
    EXPECT_EQ(cast.onStage(1).label().name, "b");
    // Empties the list and also resets the mark on each character, which is why isOnStage is asked
    // on c afterwards.
    cast.clearStage();
    EXPECT_EQ(cast.onStageCount(), 0u);
    EXPECT_FALSE(cast.find(VLLogCharacterLabel("c", "wizard_law")).isOnStage());
}

TEST_F(Cast, PartyMembersLeaveOutThePlayerCharacter)
{
    VLLogCastOfCharacters cast;
    for (const char* name : {"pc", "amy", "zed", "foe"})
        cast.add(character(name));
    cast.setPcCharacter(VLLogCharacterLabel("pc", "wizard_law"));
    VLLogScoreSheet sheet;
    // The player character is given the disposition of a party member towards itself on purpose:
    // it is left out for being the player character, not for lacking the disposition. The sheet
    // goes by names alone, without classes.
    for (const char* name : {"pc", "amy", "zed"})
        sheet.setDisposition(name, "pc", Disposition::PARTY_MEMBER);
    sheet.setDisposition("foe", "pc", Disposition::ENEMY);
    EXPECT_EQ(namesOf(cast.partyMembers(sheet)), (std::vector<std::string>{"amy/wizard_law", "zed/wizard_law"}));
}

TEST_F(Cast, RemovingCameosAndTheDead)
{
    VLLogCastOfCharacters cast;
    cast.add(character("ann"));
    cast.add(character("bob"));
    cast.find(VLLogCharacterLabel("bob", "wizard_law")).setDead(true);
    cast.removeDead();
    EXPECT_EQ(namesOf(cast.characters()), (std::vector<std::string>{"ann/wizard_law"}));
    cast.removeCameos();
    // Whether ann is a cameo comes from the data of her class, so the expected count is worked out
    // from the same data: 0 if wizard_law is a cameo, else 1.
    EXPECT_EQ(cast.characters().size(), VLPhysDataParser::instance().wizardObjectData("wizard_law")->isCameo() ? 0u : 1u);
}

TEST_F(Cast, RenamingOntoAnotherLabelDeletesThatCharacterAndThePlayerCharacterFollows)
{
    VLLogCastOfCharacters cast;
    cast.add(character("ann"));
    cast.add(character("bob"));
    cast.setPcCharacter(VLLogCharacterLabel("bob", "wizard_law"));
    cast.putOnStage(VLLogCharacterLabel("bob", "wizard_law"));
    VLLogCharacterData& ann = cast.find(VLLogCharacterLabel("ann", "wizard_law"));
    // A copy taken before the rename, since label() gives the new label afterwards and rekey has
    // to find the entry under the old one.
    const VLLogCharacterLabel old = ann.label();
    ann.rename("bob");
    // The label bob/wizard_law was taken, so rekey deletes the character that had it and moves ann
    // there. The reference to ann stays valid because the object itself is kept.
    EXPECT_TRUE(cast.rekey(ann, old));
    EXPECT_EQ(namesOf(cast.characters()), (std::vector<std::string>{"bob/wizard_law"}));
    EXPECT_EQ(&cast.find(VLLogCharacterLabel("bob", "wizard_law")), &ann);
    ASSERT_TRUE(cast.hasPcCharacter());
    EXPECT_EQ(&cast.pcCharacter(), &ann) << "the player character names the renamed one, not the deleted one";
    EXPECT_EQ(cast.onStageCount(), 0u) << "the deleted one left the stage";

    // Renaming onto a free label just moves it.
    const VLLogCharacterLabel bob = ann.label();
    // The second rename starts from bob, so that is the old label to hand over. The player
    // character has to follow again, this time with nobody being deleted.
    ann.rename("cat");
    EXPECT_TRUE(cast.rekey(ann, bob));
    EXPECT_EQ(&cast.pcCharacter(), &ann);
    EXPECT_FALSE(cast.contains(bob));
}

TEST_F(Cast, ACastSurvivesAWriteAndARead)
{
    VLLogCastOfCharacters cast;
    for (const char* name : {"cat", "ann", "bob"})
        cast.add(character(name));
    VLLogCharacterData& bob = cast.find(VLLogCharacterLabel("bob", "wizard_law"));
    bob.setMaxHitPoints(321);
    // Must come after setMaxHitPoints, which commits all bases. The other way round 999 would
    // become the base, and the read could not show that base and current value are saved
    // separately.
    bob.impl().setStatistic(MAX_MANA, 999); // an upgrade not committed
    bob.impl().setUpgradeLimit(CONTROL_LIMIT, 44);
    bob.setDead(true);
    cast.setPcCharacter(VLLogCharacterLabel("ann", "wizard_law"));
    cast.putOnStage(VLLogCharacterLabel("cat", "wizard_law"));
    cast.putOnStage(VLLogCharacterLabel("ann", "wizard_law"));

    const VLLogCastOfCharacters* pCast = &cast;
    const scntest::Bytes bytes = saved(pCast);
    VLLogCastOfCharacters* pRead = nullptr;
    ASSERT_EQ(load(bytes, pRead), "");
    ASSERT_NE(pRead, nullptr);
    // Saving the read cast again and comparing the bytes covers every saved field, including those
    // not checked one by one below.
    EXPECT_EQ(saved(static_cast<const VLLogCastOfCharacters*>(pRead)), bytes);
    EXPECT_EQ(namesOf(pRead->characters()), namesOf(cast.characters()));
    EXPECT_EQ(pRead->pcCharacter().label().name, "ann");
    ASSERT_EQ(pRead->onStageCount(), 2u);
    EXPECT_EQ(pRead->onStage(0).label().name, "cat") << "the stage keeps its order";
    // The stage and the player character must share one object after the read, as before it; two
    // copies of ann would drift apart with the first change.
    EXPECT_EQ(&pRead->onStage(1), &pRead->pcCharacter()) << "one object for both holders";
    const VLLogCharacterData& readBob = pRead->find(VLLogCharacterLabel("bob", "wizard_law"));
    EXPECT_EQ(readBob.maxHitPoints(), 321);
    EXPECT_EQ(readBob.maxMana(), 999);
    EXPECT_EQ(readBob.impl().baseStatistic(MAX_MANA), bob.impl().baseStatistic(MAX_MANA));
    EXPECT_EQ(readBob.impl().upgradeLimit(CONTROL_LIMIT), 44);
    EXPECT_TRUE(readBob.isDead());
    EXPECT_EQ(readBob.displayNameId(), bob.displayNameId());

    std::ostringstream out;
    out << *pRead;
    EXPECT_NE(out.str().find("PC Character: VLLogCharacterLabel ann wizard_law\n"), std::string::npos) << out.str();
    EXPECT_NE(out.str().find("VLLogCharacterData:\n  VLLogCharacterLabel bob wizard_law\n"
                             "  VLLogExperiencePot: 0 points\n  Max HP: 321\n"),
              std::string::npos)
        << out.str();
    delete pRead;
}

TEST_F(Cast, ADamagedCastGivesAClearError)
{
    VLLogCastOfCharacters cast;
    cast.add(character("ann"));
    cast.add(character("bob"));
    cast.setPcCharacter(VLLogCharacterLabel("bob", "wizard_law"));
    const VLLogCastOfCharacters* pCast = &cast;
    const scntest::Bytes bytes = saved(pCast);

    // The character count stands right after the two pointer headers.
    scntest::Bytes hugeCount = bytes;
    // A single byte turns the count of two into one far beyond what the rest of the data can hold,
    // and the reader has to refuse it.
    hugeCount[14] = 0x40;
    // Both characters under one label: the second is deleted, and the player character named it.
    scntest::Bytes twins = bytes;
    // Both names have three letters, so no length or position in the data changes and only the
    // clash of labels is tested. Writing the bound as i + 3 <= size() avoids subtracting from an
    // unsigned size.
    for (std::size_t i = 0; i + 3 <= twins.size(); ++i)
        if (twins[i] == 'b' && twins[i + 1] == 'o' && twins[i + 2] == 'b')
            twins[i] = 'a', twins[i + 1] = 'n', twins[i + 2] = 'n';
    struct Case
    {
        const char* what;
        scntest::Bytes bytes;
        const char* error;
    };
    const Case cases[] = {
        {"a count beyond the bytes left", hugeCount, "character count"},
        {"a player character not in the cast", twins, "player character"},
        {"cut short", scntest::Bytes(bytes.begin(), bytes.end() - 10), ""},
    };
    for (const Case& c : cases)
    {
        // Starts as null for each case, because a failed read may or may not have created a cast.
        // Both are accepted, and deleting null does nothing.
        VLLogCastOfCharacters* pRead = nullptr;
        const std::string error = load(c.bytes, pRead);
        EXPECT_NE(error, "") << c.what;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
        if (pRead)
        {
            EXPECT_FALSE(pRead->hasPcCharacter()) << c.what;
        }
        delete pRead;
    }
}
