/*
 * Checks how enumeration values of the game data turn into text and back, and how names become
 * numbered keys and body type codes. Words go through look-up functions with a set answer for an
 * unknown word, and values are written through their stream operators. Keys and body types are
 * numbered from state that outlives a call, so those tests depend on the order of their lines and
 * on what was registered before them.
 */
#include "game/data/bodytypes.hpp"
#include "game/data/enumerations.hpp"
#include "game/data/key.hpp"
#include "game/data/race.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace
{
// An unscoped enumeration without a stream operator of its own would print as a bare number, so
// the names expected below also show that the right operator is picked.
template <typename T>
std::string textOf(T value)
{
    std::ostringstream out;
    out << value;
    return out.str();
}
} // namespace

TEST(VLPhysRaceTest, NamesMatchAsLeadingPartsWithoutRegardToCase)
{
    // The given text must be a leading part of a race's name, and the first race that fits wins:
    // "RACE_" gives RACE_1, and the empty text fits the very first, NO_RACE. "RACE_10" is longer
    // than RACE_1 and so fits nothing, which yields N_RACES.
    const struct
    {
        const char* name;
        VLPhysRace race;
    } cases[] = {
        {"race_3", RACE_3},   {"RACE_8", RACE_8},   {"no_race", NO_RACE}, {"RACE_9", N_RACES},
        {"RACE_10", N_RACES}, {"", NO_RACE},        {"RACE_", RACE_1},    {"n_races", N_RACES},
        {"N", NO_RACE},       {"goblin", N_RACES},
    };
    for (const auto& c : cases)
        EXPECT_EQ(raceFromName(c.name), c.race) << "'" << c.name << "'";
}

TEST(VLPhysRaceTest, ShortCodesAndMarkup)
{
    EXPECT_EQ(raceShortName(NO_RACE), "nr");
    EXPECT_EQ(raceShortName(RACE_5), "r5");
    EXPECT_EQ(raceColourMarkup(RACE_8), "<colour:r8>");
    EXPECT_EQ(raceColourMarkup(RACE_3), "<colour:r3>");
    for (int r = NO_RACE; r < N_RACES; ++r)
        EXPECT_EQ(raceFromShortName(raceShortName(static_cast<VLPhysRace>(r))), r);
    EXPECT_EQ(raceFromShortName("R2"), RACE_2);
}

TEST(VLPhysRaceTest, TextForms)
{
    EXPECT_EQ(textOf(RACE_2), "RACE_2");
    EXPECT_EQ(textOf(N_RACES), "N_RACES");
    EXPECT_EQ(textOf(static_cast<VLPhysRace>(12)), "Unknown race code 12\n");
    EXPECT_EQ(textOf(BIPED), "BIPED");
    EXPECT_EQ(textOf(FLIER), "FLIER");
    EXPECT_EQ(textOf(static_cast<LocomotionType>(7)), "Unknown locomotion type 7\n");
    EXPECT_EQ(textOf(CREATURE), "CREATURE");
    EXPECT_EQ(textOf(static_cast<ActorType>(-1)), "Unknown ActorType type -1\n");
    EXPECT_EQ(textOf(BLOODSPURT), "BLOODSPURT");
    EXPECT_EQ(textOf(static_cast<AnimationType>(3)), "Unknown AnimationType type 3\n");
    EXPECT_EQ(textOf(DIFFICULTY_ADEPT), "DIFFICULTY_ADEPT");
    EXPECT_EQ(textOf(static_cast<DifficultyLevel>(5)), "");
    EXPECT_EQ(textOf(NOT_UNDEAD), "NOT_UNDEAD");
    EXPECT_EQ(textOf(static_cast<UndeadType>(2)), "Unknown undead type 2\n");
    EXPECT_EQ(textOf(INEDIBLE), "INEDIBLE");
    EXPECT_EQ(textOf(static_cast<EdibilityType>(2)), "Unknown edilibity type 2\n");
}

TEST(VLPhysEnumerationsTest, WordsOfTheDataFiles)
{
    bool ok = false;
    EXPECT_EQ(alignmentFromName("chaos", &ok), CHAOS);
    EXPECT_TRUE(ok);
    EXPECT_EQ(alignmentFromName("Neutral", &ok), NEUTRAL);
    EXPECT_TRUE(ok);
    // An unknown word also answers LAW, so only the flag tells a miss from a real match.
    EXPECT_EQ(alignmentFromName("lawful", &ok), LAW);
    EXPECT_FALSE(ok);

    EXPECT_EQ(aiCharacteristicFromName("robot"), ROBOT);
    EXPECT_EQ(aiCharacteristicFromName("emergency_eater"), EMERGENCY_EATER);
    EXPECT_EQ(aiCharacteristicFromName("cowardly"), AGGRESSIVE);

    // These two keep case: the tokeniser has lower-cased the word already.
    EXPECT_EQ(actorTypeFromName("wizard"), WIZARD);
    EXPECT_EQ(actorTypeFromName("Wizard"), CREATURE);
    EXPECT_EQ(actorTypeFromName("artifact"), ARTIFACT);
    EXPECT_EQ(locomotionFromName("flier"), FLIER);
    EXPECT_EQ(locomotionFromName("biped"), BIPED);
    EXPECT_EQ(locomotionFromName("Biped"), NO_LOCOMOTION);
}

TEST(VLPhysKeyTest, OneKeyPerNameLetterCaseIncluded)
{
    const VLPhysKey first = vlPhysKey("timetocentre");
    EXPECT_EQ(vlPhysKey("timetocentre"), first);
    EXPECT_NE(vlPhysKey("TimeToCentre"), first);
    EXPECT_EQ(first.name(), "timetocentre");
    EXPECT_EQ(vlPhysKey(""), VLPhysKey());
    EXPECT_EQ(VLPhysKey().name(), "");
    // Numbered in the order names are first seen, never by address.
    const VLPhysKey later = vlPhysKey("teleporttime");
    EXPECT_LT(first, later);
    // "TimeToCentre" was first seen a few lines up and "teleporttime" is the next new name, hence
    // the step of one. The empty name asked for in between uses up no number; a further new key
    // there would break this.
    EXPECT_EQ(later.value(), vlPhysKey("TimeToCentre").value() + 1);
}

TEST(VLPhysBodyTypesTest, CodesFollowACounterThatClearingKeeps)
{
    // Codes 0 and 1 need a counter that nothing has advanced yet.
    registerBodyType("TURNED_TO_STONE");
    registerBodyType("IRON_SKIN");
    EXPECT_TRUE(isRegisteredBodyType("IRON_SKIN"));
    EXPECT_FALSE(isRegisteredBodyType("iron_skin"));
    EXPECT_EQ(bodyTypeCode("TURNED_TO_STONE"), 0);
    EXPECT_EQ(bodyTypeCode("IRON_SKIN"), 1);
    EXPECT_EQ(bodyTypeName(1), "IRON_SKIN");
    EXPECT_EQ(bodyTypeName(5), "UNKNOWN");

    clearBodyTypes();
    EXPECT_FALSE(isRegisteredBodyType("TURNED_TO_STONE"));
    EXPECT_EQ(bodyTypeCode("TURNED_TO_STONE"), -1);
    // The counter stands at 2 after the clearing. This call takes 2, the repeated one uses up 3
    // without effect, and IRON_SKIN gets 4.
    registerBodyType("TURNED_TO_STONE");
    EXPECT_EQ(bodyTypeCode("TURNED_TO_STONE"), 2);

    // A name already present keeps its code; the counter still advances.
    registerBodyType("TURNED_TO_STONE");
    EXPECT_EQ(bodyTypeCode("TURNED_TO_STONE"), 2);
    registerBodyType("IRON_SKIN");
    EXPECT_EQ(bodyTypeCode("IRON_SKIN"), 4);
}
