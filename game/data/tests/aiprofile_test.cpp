/*
 * Checks how AI profiles are read from text and looked up, first on the demo's own data and then
 * on short files written for one rule each. Those short files go through readStore, which writes
 * the text and builds a store from it, and listOf turns the condition lists into vectors that can
 * be compared whole. The last test needs no file and covers the comparison and printing of a
 * single condition.
 */
#include "game/data/aiprofile.hpp"
#include "game/data/aiprofilestore.hpp"
#include "game/data/aistatedefinition.hpp"
#include "game/data/tests/datafixture.hpp"
#include "testsupport/testfolder.hpp"

#include <set>
#include <sstream>

using gdtest::DataTest;

namespace
{
using Condition = VLPhysAICondition;
using Conditions = std::vector<Condition>;

// Copies into a vector, so that a single EXPECT_EQ checks the number, the order and the content of
// the conditions.
Conditions listOf(const VLPhysAIStateDefinition::Conditions& conditions)
{
    return Conditions(conditions.begin(), conditions.end());
}

VLPhysAIProfileStore readStore(const std::string& text)
{
    // Each call writes the same file name, so a later call replaces the text of an earlier one.
    return VLPhysAIProfileStore(gdtest::writeData("AIProfiles.dat", text));
}

std::string textOf(const VLPhysAIProfile& profile)
{
    std::ostringstream out;
    out << profile;
    return out.str();
}
} // namespace

TEST_F(DataTest, DemoProfileHasItsFourStatesAndConditions)
{
    // Has to stand before the call of instance(), so that the store is looked for among the demo's
    // data.
    gdtest::InDemoRoot root;
    const VLPhysAIProfileStore& store = VLPhysAIProfileStore::instance();
    ASSERT_EQ(store.profiles().size(), 5u);
    const VLPhysAIProfile* pProfile = store.profile("qb1");
    ASSERT_NE(pProfile, nullptr);
    EXPECT_TRUE(pProfile->isQuickbattle());
    EXPECT_TRUE(pProfile->picksUpManaSprites());
    EXPECT_TRUE(pProfile->buildsArmy());
    EXPECT_FLOAT_EQ(pProfile->zoneSecurityMultiplier(), 1.2f);
    EXPECT_FALSE(pProfile->hasInCharacterPortmanteau());
    EXPECT_TRUE(pProfile->ensuresBestOccupierOnPop());
    EXPECT_DOUBLE_EQ(pProfile->manaRatioRequirementToAddToArmy(), 0.85);
    EXPECT_FALSE(pProfile->willScoutZones());

    // N_STATES is the number of kinds, not a kind itself, so the loop stops before it.
    for (int kind = 0; kind < VLPhysAIProfile::N_STATES; ++kind)
        EXPECT_TRUE(pProfile->hasState(static_cast<VLPhysAIProfile::ValidState>(kind))) << kind;
    const VLPhysAIStateDefinition* pWander = pProfile->state(VLPhysAIProfile::WANDER);
    ASSERT_NE(pWander, nullptr);
    // Start and end leave a gap on purpose: wandering begins above 0.5 and ends below 0.2. At a
    // ratio of 0.3 neither condition holds, so the state is neither entered nor left, and small
    // changes do not make it flicker.
    EXPECT_EQ(listOf(pWander->startConditions()), Conditions{Condition(0.5, Condition::GREATER_THAN, Condition::MANA_RATIO)});
    EXPECT_EQ(listOf(pWander->terminationConditions()), Conditions{Condition(0.2, Condition::LESS_THAN, Condition::MANA_RATIO)});
    EXPECT_DOUBLE_EQ(pWander->minimumManaRatio(), 0.1);

    // Written without blanks: "hp_ratio<0.5".
    const VLPhysAIStateDefinition* pRecuperate = pProfile->state(VLPhysAIProfile::RECUPERATE);
    ASSERT_NE(pRecuperate, nullptr);
    EXPECT_EQ(listOf(pRecuperate->startConditions()), Conditions{Condition(0.5, Condition::LESS_THAN, Condition::HP_RATIO)});

    const VLPhysAIStateDefinition* pHunt = pProfile->state(VLPhysAIProfile::HUNT_ENEMY);
    ASSERT_NE(pHunt, nullptr);
    // Both conditions are kept in the order of the file. The comparison is strict, so "creatures >
    // 9" first holds with ten creatures.
    EXPECT_EQ(listOf(pHunt->startConditions()),
              (Conditions{Condition(9, Condition::GREATER_THAN, Condition::CREATURES),
                          Condition(0.6, Condition::GREATER_THAN, Condition::MANA_RATIO)}));
    // Early termination has a list of its own, apart from the termination conditions checked for
    // the wander state.
    EXPECT_EQ(listOf(pHunt->earlyTerminationRequirements()),
              Conditions{Condition(0.25, Condition::LESS_THAN, Condition::HP_RATIO)});
    EXPECT_EQ(pProfile->state(VLPhysAIProfile::MANA_CRISIS)->stateKind(), VLPhysAIProfile::MANA_CRISIS);

    // The only quick-battle profile of the demo is always the pick.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(store.randomQuickbattleProfileName(), "qb1");

    // The law wizard's stronger opponent, which a class names but no draw picks, hunts sooner.
    const VLPhysAIProfile* pVeteran = store.profile("qb_veteran");
    ASSERT_NE(pVeteran, nullptr);
    EXPECT_FALSE(pVeteran->isQuickbattle());
    // Picking up mana sprites does not depend on the quick-battle mark: this profile has the one
    // without the other.
    EXPECT_TRUE(pVeteran->picksUpManaSprites());
    ASSERT_NE(pVeteran->state(VLPhysAIProfile::HUNT_ENEMY), nullptr);
    // Three creatures are enough here where qb1 waits for ten; the required mana ratio is the
    // same.
    EXPECT_EQ(listOf(pVeteran->state(VLPhysAIProfile::HUNT_ENEMY)->startConditions()),
              (Conditions{Condition(2, Condition::GREATER_THAN, Condition::CREATURES),
                          Condition(0.6, Condition::GREATER_THAN, Condition::MANA_RATIO)}));

    const VLPhysAIProfile* pWarden = store.profile("warden");
    ASSERT_NE(pWarden, nullptr);
    EXPECT_FALSE(pWarden->isQuickbattle());
    EXPECT_FALSE(pWarden->picksUpManaSprites());
    EXPECT_EQ(pWarden->inCharacterPortmanteau(), "warden");
    EXPECT_DOUBLE_EQ(pWarden->zoneIntelligenceRecencyRequirement(), 45.0);
    EXPECT_FALSE(pWarden->relinquishesPopsToPlayersRace());

    const VLPhysAIProfile* pSteward = store.profile("steward");
    ASSERT_NE(pSteward, nullptr);
    EXPECT_TRUE(pSteward->usesPops());
    // The steward gives up its places to the player's race and the warden above does not, so the
    // demo data cover both values of this flag.
    EXPECT_TRUE(pSteward->relinquishesPopsToPlayersRace());
    EXPECT_FALSE(pSteward->ensuresBestOccupierOnPop());
    EXPECT_FALSE(pSteward->isQuickbattle());

    // Flags print as 0 or 1, and each state is followed by two blanks, the last one too, before
    // the line ends. A change to the output format has to be repeated here exactly.
    EXPECT_EQ(textOf(*pProfile), "VLPhysAIProfile qb1 build army? 1 perm. zone LOS? 1 use POPS? 1 will scout zones? 0 "
                                 "suitable for QB? 1\nuses state WANDER 1  uses state RECUPERATE 1  uses state "
                                 "HUNT_ENEMY 1  uses state MANA_CRISIS 1  \n");
}

TEST_F(DataTest, ProfileDefaultsNamesAndQuickBattleFlags)
{
    // The first profile has only the quick-battle line, the second has a name in capitals and a
    // word the reader does not know. That word must be skipped without losing the profile.
    const VLPhysAIProfileStore store = readStore("profile\n{\nquickbattle yes\n}\n"
                                                 "profile\n{\nname CAREFUL_ONE\nquickbattle no\nunknown_word 3\n}\n");
    ASSERT_EQ(store.profiles().size(), 2u);
    const VLPhysAIProfile* pUnnamed = store.profile("");
    ASSERT_NE(pUnnamed, nullptr);
    EXPECT_TRUE(store.contains(""));
    // The file says nothing about mana sprites: "quickbattle yes" alone turns picking them up on,
    // and with "quickbattle no" the second profile leaves it off.
    EXPECT_TRUE(pUnnamed->picksUpManaSprites());
    EXPECT_FALSE(pUnnamed->hasState(VLPhysAIProfile::WANDER));
    EXPECT_EQ(pUnnamed->state(VLPhysAIProfile::WANDER), nullptr);

    // The name is stored in lower case, but the look-up compares its argument as given. Callers
    // therefore have to pass lower-case names.
    EXPECT_TRUE(store.contains("careful_one"));
    EXPECT_FALSE(store.contains("CAREFUL_ONE"));
    // From here on the values are the defaults, since the file sets none of them. A changed
    // default in the profile shows up as a failure here.
    const VLPhysAIProfile& careful = *store.profile("careful_one");
    EXPECT_FALSE(careful.picksUpManaSprites());
    EXPECT_TRUE(careful.usesPops());
    EXPECT_FALSE(careful.activatesPopsOnProximity());
    EXPECT_FALSE(careful.relinquishesPopsToPlayersRace());
    EXPECT_FALSE(careful.usesAtLeastTwoMenAtPopTactic());
    EXPECT_FALSE(careful.ensuresBestOccupierOnPop());
    EXPECT_FLOAT_EQ(careful.zoneSecurityMultiplier(), 1.0f);
    EXPECT_FLOAT_EQ(careful.zoneMinimumAcceptableStrengthMultiplier(), 0.3f);
    EXPECT_FLOAT_EQ(careful.zoneRequiredStrengthRatioForAttackRecruitment(), 0.7f);
    EXPECT_FLOAT_EQ(careful.expeditionaryForceAdvantageRatioRequirement(), 1.0f);
    EXPECT_DOUBLE_EQ(careful.zoneIntelligenceRecencyRequirement(), 30.0);
    EXPECT_FALSE(careful.buildsArmy());
    EXPECT_DOUBLE_EQ(careful.manaRatioRequirementToAddToArmy(), 0.5);
    EXPECT_FALSE(careful.willScoutZones());
    EXPECT_TRUE(careful.alwaysHasZoneLos());
    EXPECT_TRUE(careful.summonsCreatures());
    EXPECT_TRUE(careful.castsSpells());
    // The value is drawn anew at each call, so only its range can be checked: 10 is included, 790
    // is not.
    for (int i = 0; i < 200; ++i)
    {
        const float value = careful.randomArmyUnitMilitaryValue();
        EXPECT_GE(value, 10.0f);
        EXPECT_LT(value, 790.0f);
    }
    EXPECT_EQ(store.randomQuickbattleProfileName(), "");
    // A profile built without a file carries this fixed name, unlike one that was read but had no
    // name line.
    EXPECT_EQ(VLPhysAIProfile().name(), "**GENERIC**");
}

TEST_F(DataTest, RandomQuickBattlePicksAmongMarkedProfilesOnly)
{
    // Three cases of the mark: "yes" and "1" both count as set, and a profile without the line is
    // not marked.
    const VLPhysAIProfileStore store = readStore("profile\n{\nname a\nquickbattle yes\n}\n"
                                                 "profile\n{\nname b\n}\n"
                                                 "profile\n{\nname c\nquickbattle 1\n}\n");
    std::set<std::string> picked;
    // Collecting the names of many draws shows both that b is not picked and that a and c both
    // are. With an even draw, the chance of missing one of the two in 200 tries is 2 to the power
    // of -199.
    for (int i = 0; i < 200; ++i)
        picked.insert(std::string(store.randomQuickbattleProfileName()));
    EXPECT_EQ(picked, (std::set<std::string>{"a", "c"}));

    EXPECT_EQ(readStore("").randomQuickbattleProfileName(), "");
    // A file that does not exist gives an empty store, not an error that stops the program.
    const VLPhysAIProfileStore missing(SysPathName((testsupport::workDir() / "absent.dat").string()));
    EXPECT_TRUE(missing.profiles().empty());
}

TEST_F(DataTest, StateBlocksOfUnknownOrRepeatedKinds)
{
    // Two blocks come first that fit no state, one of an unknown kind and one without a kind, then
    // wander twice. The build_army line at the end is read properly only if the nested braces of
    // the skipped blocks are matched correctly.
    const VLPhysAIProfileStore store = readStore("profile\n{\nname p\n"
                                                 "state sleep\n{\nstart_conditions\n{\nhp > 1\n}\n}\n"
                                                 "state\n{\nminimum_mana_ratio 0.9\n}\n"
                                                 "state wander\n{\nstart_conditions\n{\nhp > 1\n}\n}\n"
                                                 "state wander\n{\nstart_conditions\n{\nmana > 2\n}\n}\n"
                                                 "build_army yes\n"
                                                 "}\n");
    const VLPhysAIProfile* pProfile = store.profile("p");
    ASSERT_NE(pProfile, nullptr);
    EXPECT_TRUE(pProfile->buildsArmy()) << "the lines after the unknown states are read";
    ASSERT_TRUE(pProfile->hasState(VLPhysAIProfile::WANDER));
    // The second wander block replaces the first: "mana > 2" is the only condition left, and "hp >
    // 1" is not kept beside it.
    EXPECT_EQ(listOf(pProfile->state(VLPhysAIProfile::WANDER)->startConditions()),
              Conditions{Condition(2, Condition::GREATER_THAN, Condition::MANA)});
    // The skipped blocks must not end up under another kind, so every state except wander has to
    // be absent.
    for (auto kind : {VLPhysAIProfile::RECUPERATE, VLPhysAIProfile::HUNT_ENEMY, VLPhysAIProfile::MANA_CRISIS})
        EXPECT_FALSE(pProfile->hasState(kind)) << kind;
    // Values just outside the kinds, one past the last and one before the first, are answered with
    // false and not used to look anything up.
    EXPECT_FALSE(pProfile->hasState(VLPhysAIProfile::N_STATES));
    EXPECT_FALSE(pProfile->hasState(static_cast<VLPhysAIProfile::ValidState>(-1)));
}

TEST_F(DataTest, ConditionListsTakeThreeItemLinesOnly)
{
    // Of the six lines four become conditions. "hp <" has two items and "mana < 1 2" has four, so
    // both are dropped, while "creatures>x" is split at the sign into three and counts.
    const VLPhysAIProfileStore store = readStore("profile\n{\nname p\nstate hunt_enemy\n{\n"
                                                 "termination_conditions\n{\n"
                                                 "mana_ratio > 0.75\n"
                                                 "hp <\n"
                                                 "luck > 3\n"
                                                 "hp = 4\n"
                                                 "creatures>x\n"
                                                 "mana < 1 2\n"
                                                 "}\n"
                                                 "}\n}\n");
    const VLPhysAIStateDefinition* pHunt = store.profile("p")->state(VLPhysAIProfile::HUNT_ENEMY);
    ASSERT_NE(pHunt, nullptr);
    // An item that is not understood does not drop its line: the unknown word "luck" and the
    // operator "=" become the undefined values, and the "x" is read as the number 0.
    EXPECT_EQ(listOf(pHunt->terminationConditions()),
              (Conditions{Condition(0.75, Condition::GREATER_THAN, Condition::MANA_RATIO),
                          Condition(3, Condition::GREATER_THAN, Condition::NOT_DEFINED_ATTRIBUTE),
                          Condition(4, Condition::NOT_DEFINED_OPERATOR, Condition::HP),
                          Condition(0, Condition::GREATER_THAN, Condition::CREATURES)}));
    EXPECT_TRUE(pHunt->startConditions().empty());
    // The block does not set a ratio, so this is the default of 0.1.
    EXPECT_DOUBLE_EQ(pHunt->minimumManaRatio(), 0.1);

    // The end of the file inside a list ends the reading.
    const VLPhysAIProfileStore cut = readStore("profile\n{\nname q\nstate wander\n{\nstart_conditions\n{\nhp > 5\n");
    ASSERT_NE(cut.profile("q"), nullptr);
    // The condition read before the text broke off is kept, and so are the state and the profile
    // around it, although none of the three blocks was closed.
    EXPECT_EQ(cut.profile("q")->state(VLPhysAIProfile::WANDER)->startConditions().size(), 1u);
}

TEST(VLPhysAIConditionTest, ComparisonsAreStrict)
{
    const Condition below(0.5, Condition::LESS_THAN, Condition::HP_RATIO);
    const Condition above(0.5, Condition::GREATER_THAN, Condition::HP_RATIO);
    const Condition undefined(0.5, Condition::NOT_DEFINED_OPERATOR, Condition::HP_RATIO);
    EXPECT_TRUE(below.isTrue(0.4));
    // The limit itself belongs to neither side: at 0.5 both "less than" and "greater than" are
    // false.
    EXPECT_FALSE(below.isTrue(0.5));
    EXPECT_FALSE(above.isTrue(0.5));
    EXPECT_TRUE(above.isTrue(0.6));
    // Without a known operator a condition is false on both sides of its value, so a line such as
    // "hp = 4" can be stored but does not come true.
    EXPECT_FALSE(undefined.isTrue(0.4));
    EXPECT_FALSE(undefined.isTrue(0.6));

    std::ostringstream out;
    // The constructor takes value, operator, attribute, while the output runs attribute, operator,
    // value. Undefined parts print their names, and a kind outside the known ones prints its
    // number, here 7.
    out << below << "|" << above << "|" << Condition(2, Condition::NOT_DEFINED_OPERATOR, Condition::NOT_DEFINED_ATTRIBUTE)
        << "|" << VLPhysAIProfile::MANA_CRISIS << "|" << static_cast<VLPhysAIProfile::ValidState>(7);
    EXPECT_EQ(out.str(), "HP_RATIO < 0.5|HP_RATIO > 0.5|NOT_DEFINED_ATTRIBUTE NOT_DEFINED_OPERATOR 2|MANA_CRISIS|"
                         "Unknown AI Profile valid state 7");
}
