/*
 * Checks how the body of one class block becomes an object data record and its statistics, for
 * mobile, wizard and immobile kinds. Each case goes through a helper that wraps the keyword lines
 * in a block, runs the class reader on it and hands back the result, which is null when the block
 * was refused. The tests cover the presets of an empty block, values derived from other lines, the
 * effect of line order and repeats, and the lines that make a block fail. A context passed in
 * decides which class names count as registered.
 */
#include "game/data/bodytypes.hpp"
#include "game/data/classdata.hpp"
#include "game/data/classreader.hpp"
#include "game/data/dataparserimpl.hpp"
#include "game/data/tests/datafixture.hpp"
#include "utility/linetokeniser.hpp"

#include <cmath>
#include <numbers>
#include <sstream>

using gdtest::DataTest;
using gdtest::writeData;

namespace
{
struct Read
{
    // Null when the reader refused the block, so tests that go on to look inside assert on it
    // first.
    std::unique_ptr<VLPhysObjectData> pData;
    VLPhysClassStatistics statistics;
    int line = 0;
};

// Puts the body between "class thing", "{" and a final "}". The body has to end with a newline, or
// its last line would run into that brace.
Read readClass(VLPhysClassKind kind, const std::string& body, const VLPhysClassContext& context = {})
{
    std::istringstream stream("class thing\n{\n" + body + "}\n");
    UtlLineTokeniser tokeniser(stream, SysPathName("parmdata.dat"), UtlLineTokeniser::CONVERT_TO_LOWER_CASE);
    // Moves off the "class thing" line, since the block reader expects to start on the "{"; the
    // class name is passed to it separately.
    tokeniser.parseNextLine();
    Read result;
    result.pData = vlPhysReadClassBlock(tokeniser, kind, "thing", context, &result.statistics);
    result.line = tokeniser.lineNumber();
    return result;
}

// The cast is unchecked and the pointer is dereferenced at once, so this is only for a successful
// read of a mobile kind.
const VLPhysMobileObjectData& mobile(const Read& read)
{
    return static_cast<const VLPhysMobileObjectData&>(*read.pData);
}
} // namespace

TEST_F(DataTest, ClassPresetsByKind)
{
    const Read creature = readClass(VLPhysClassKind::MOBILE, "");
    const Read wizard = readClass(VLPhysClassKind::WIZARD, "");
    const Read tower = readClass(VLPhysClassKind::IMMOBILE, "");
    ASSERT_TRUE(creature.pData && wizard.pData && tower.pData);
    EXPECT_TRUE(creature.pData->isMobile());
    EXPECT_TRUE(creature.pData->hasLifeforce());
    EXPECT_FALSE(wizard.pData->hasLifeforce());
    EXPECT_TRUE(wizard.pData->shouldCreateCorpse());
    EXPECT_EQ(wizard.pData->bloodspurt(), "bloodspurt");
    EXPECT_FALSE(tower.pData->isMobile());
    EXPECT_FALSE(tower.pData->useBloodspurt());
    EXPECT_FLOAT_EQ(tower.pData->sightRadius(), 0.0f);
    EXPECT_FLOAT_EQ(creature.pData->sightRadius(), 5.0f);
    EXPECT_EQ(creature.pData->nUpgrades(), 1u);
    // A class is its own first upgrade, so the count is 1 even when the block names none.
    EXPECT_EQ(creature.pData->upgrade(0), "thing");
    EXPECT_EQ(creature.statistics.hitPoints(), 0);
    EXPECT_EQ(creature.statistics.meleeAttackSkill(), 1);
    EXPECT_EQ(mobile(creature).selectionVMailId(), "no_v_mail");
    EXPECT_FALSE(mobile(creature).isFlier());
    // Without a "variable_root_name" line the class name stands in.
    EXPECT_EQ(static_cast<const VLPhysImmobileObjectData&>(*tower.pData).variableRootName(), "thing");
    EXPECT_EQ(static_cast<const VLPhysWizardObjectData&>(*wizard.pData).firstConfigurationSplit(), 45);
}

TEST_F(DataTest, HitPointsScoreAndIndestructible)
{
    // The score follows from the hit points when no line gives it: 30 gives a third, 10, while 2,
    // whose third is below one, still gives 1. An explicit score wins whether it comes before or
    // after the hit points.
    EXPECT_EQ(readClass(VLPhysClassKind::MOBILE, "hitpoints 30\n").pData->scoreValueWhenKilled(), 10);
    EXPECT_EQ(readClass(VLPhysClassKind::MOBILE, "hitpoints 2\n").pData->scoreValueWhenKilled(), 1);
    EXPECT_EQ(
        readClass(VLPhysClassKind::MOBILE, "score_value_when_killed 7\nhitpoints 30\n").pData->scoreValueWhenKilled(),
        7);
    EXPECT_EQ(
        readClass(VLPhysClassKind::MOBILE, "hitpoints 30\nscore_value_when_killed 7\n").pData->scoreValueWhenKilled(),
        7);

    // The later line decides the hit points. Here the keyword comes last and leaves 1 in place of
    // 40, even with the value "no"; in the next block "hitpoints 40" comes last and stands. The
    // second block also shows that the other spelling of the keyword is accepted.
    const Read no = readClass(VLPhysClassKind::IMMOBILE, "hitpoints 40\nindestructible no\n");
    EXPECT_FALSE(no.pData->isIndestructible());
    EXPECT_EQ(no.statistics.hitPoints(), 1);
    const Read yes = readClass(VLPhysClassKind::IMMOBILE, "indestructable 1\nhitpoints 40\n");
    EXPECT_TRUE(yes.pData->isIndestructible());
    EXPECT_EQ(yes.statistics.hitPoints(), 40);
}

TEST_F(DataTest, CommonKeywordsOfAClass)
{
    // Has to come before the read, because a body type that is not registered fails the block. The
    // text's "Humanoid" reaches the reader in lower case and still matches this upper-case name.
    registerBodyType("HUMANOID");
    VLPhysClassContext context;
    // Only "bigger" counts as registered, so "upgrade unknown" is passed over without failing the
    // block and does not use up the one upgrade a class may name.
    context.isRegisteredClass = [](std::string_view name) { return name == "bigger"; };
    const Read read =
        readClass(VLPhysClassKind::MOBILE,
                  "weapon claw\nweapon bite\nalignment chaos\ntype wizard\nbody_type Humanoid\n"
                  "ai_characteristics careful aggressive careful\nautoattack off\nupgrade unknown\n"
                  "upgrade bigger\nheight 2.5\ngroup beasts\nsaving_throw_modifiers\n{\nfire 3\nfire 9\n}\n"
                  "flames\n{\nflame_a\nflame_b extra\n}\nflinch 4\n",
                  context);
    ASSERT_TRUE(read.pData);
    const VLPhysObjectData& data = *read.pData;
    EXPECT_EQ(data.weaponNames(), (std::vector<string>{"claw", "bite"}));
    EXPECT_EQ(data.alignment(), CHAOS);
    EXPECT_EQ(data.actorType(), WIZARD);
    EXPECT_TRUE(data.hasBodyType());
    EXPECT_EQ(data.bodyType(), bodyTypeCode("HUMANOID"));
    // For a repeated characteristic the last mention counts: in "careful aggressive careful" the
    // aggressive one comes first. One that is not listed, such as ROBOT, gives false.
    EXPECT_TRUE(data.isAiCharacteristicBefore(AGGRESSIVE, CAREFUL));
    EXPECT_FALSE(data.isAiCharacteristicBefore(CAREFUL, AGGRESSIVE));
    EXPECT_FALSE(data.isAiCharacteristicBefore(CAREFUL, ROBOT));
    EXPECT_FALSE(data.autoattack());
    ASSERT_EQ(data.nUpgrades(), 2u);
    EXPECT_EQ(data.upgrade(1), "bigger");
    EXPECT_TRUE(data.hasHeight());
    EXPECT_TRUE(data.hasGroup());
    // The first entry for a key stays, so "fire 9" does not replace 3; a key without an entry
    // gives 0.
    EXPECT_EQ(data.savingThrowModifier(vlPhysKey("fire")), 3);
    EXPECT_EQ(data.savingThrowModifier(vlPhysKey("water")), 0);
    // "general" gives the first flame listed. The extra word after "flame_b" does not fail the
    // block, and a class without a flames block gets back the very name it asked for, as the next
    // check shows.
    EXPECT_EQ(data.flame("general"), "flame_a");
    EXPECT_EQ(readClass(VLPhysClassKind::MOBILE, "").pData->flame("general"), "general");
    EXPECT_EQ(data.flinchThreshold(), 4);
}

TEST_F(DataTest, FaultyClassLinesFailTheBlock)
{
    VLPhysClassContext context;
    // Everything counts as registered here, so the repeated "upgrade" and "damaged_form" cases
    // fail for being second ones and not for naming an unknown class.
    context.isRegisteredClass = [](std::string_view) { return true; };
    // Several cases turn on the kind or on a small detail. A mobile's clearance takes two numbers
    // and an immobile's one; splits need four parts that add up to 100, and 50:30:10:5 makes 95; a
    // cruise height range must ascend and be joined by "to". A special ability needs both a
    // frequency and a spell tactic, and a casting limit is refused for the "self" form though the
    // "area" form takes it.
    const struct
    {
        VLPhysClassKind kind;
        const char* body;
    } cases[] = {
        {VLPhysClassKind::MOBILE, "misspelt_keyword 3\n"},
        {VLPhysClassKind::MOBILE, "upgrade a\nupgrade b\n"},
        {VLPhysClassKind::MOBILE, "body_type nobody\n"},
        {VLPhysClassKind::MOBILE, "health_bar_length 2x\n"},
        {VLPhysClassKind::MOBILE, "hitpoints\n"},
        {VLPhysClassKind::MOBILE, "clearance 0.5\n"},
        {VLPhysClassKind::MOBILE, "max_mana 10\n"},
        {VLPhysClassKind::MOBILE, "selection_v_mail_id 9abc\n"},
        {VLPhysClassKind::MOBILE, "saving_throw_modifiers\n{\nfire 1 2\n}\n"},
        {VLPhysClassKind::MOBILE, "flying\n{\nspeed 0\n}\n"},
        {VLPhysClassKind::MOBILE, "flying\n{\nlow_cruise_height 2 to 1\n}\n"},
        {VLPhysClassKind::MOBILE, "flying\n{\nlow_cruise_height 0 till 1\n}\n"},
        {VLPhysClassKind::MOBILE, "special_ability_self\n{\nfrequency 1\n}\n"},
        {VLPhysClassKind::MOBILE, "special_ability_self\n{\nspell_tactic t\n}\n"},
        {VLPhysClassKind::MOBILE, "special_ability_self\n{\nfrequency 1\nspell_tactic t\ncasting_limit 2\n}\n"},
        {VLPhysClassKind::MOBILE, "special_ability_area\n{\nfrequency 1x\nspell_tactic t\n}\n"},
        {VLPhysClassKind::WIZARD, "configuration_percentage_splits 50:30:10:5\n"},
        {VLPhysClassKind::WIZARD, "configuration_percentage_splits 50:30:20\n"},
        {VLPhysClassKind::IMMOBILE, "clearance 0.5 1.0\n"},
        {VLPhysClassKind::IMMOBILE, "damaged_form a\ndamaged_form b\n"},
        {VLPhysClassKind::IMMOBILE, "speed 3\n"},
    };
    for (const auto& test : cases)
        EXPECT_EQ(readClass(test.kind, test.body, context).pData, nullptr) << test.body;
    // The sight radius takes the number's leading part where the health bar is strict.
    EXPECT_FLOAT_EQ(readClass(VLPhysClassKind::MOBILE, "sight_radius 7x\n").pData->sightRadius(), 7.0f);
    // A block without "{" fails on its "}".
    std::istringstream stream("class thing\n}\n");
    UtlLineTokeniser tokeniser(stream, SysPathName("p.dat"), UtlLineTokeniser::CONVERT_TO_LOWER_CASE);
    tokeniser.parseNextLine();
    VLPhysClassStatistics statistics;
    EXPECT_EQ(vlPhysReadClassBlock(tokeniser, VLPhysClassKind::MOBILE, "thing", {}, &statistics), nullptr);
}

TEST_F(DataTest, MobileAndWizardKeywords)
{
    // The body leaves its flames block open, so the "}" that readClass appends closes that one and
    // the class block itself runs to the end of the input. The read still succeeds.
    const Read read =
        readClass(VLPhysClassKind::WIZARD,
                  "clearance 0.8 1.2\nturn_rate 90\nlocomotion biped\ncannot_eat\nambler\n"
                  "configuration_percentage_splits 50:30:10:10\ntransformation wolf shapeshift\n"
                  "flying\n{\nmax_turn_rate 180\nlands_when_idle\nlow_cruise_height 0.5 to 1\n}\n"
                  "special_ability_area\n{\nfrequency 0.5\nspell_tactic heal_all\ncasting_limit 3\n"
                  "environment_check enemies visual\n}\n"
                  "special_ability_opponent\n{\nfrequency 2\nspell_tactic zap\nenvironment_check hp 12\n}\n"
                  "flames\n{\nonly\n");
    ASSERT_TRUE(read.pData);
    const auto& wizard = static_cast<const VLPhysWizardObjectData&>(*read.pData);
    // Derived from the first clearance number as its double, 2 x 0.8 = 1.6, because no line sets
    // the length. The two checks at the end of this test show that an explicit length wins in
    // either order.
    EXPECT_FLOAT_EQ(wizard.healthBarLength(), 1.6f);
    EXPECT_FLOAT_EQ(wizard.interactionClearance(), 1.2f);
    // Turn rates are written in degrees and kept in radians: 90 becomes pi / 2, and the flier's
    // 180 becomes pi.
    EXPECT_FLOAT_EQ(wizard.turnRate(), std::numbers::pi_v<float> / 2);
    EXPECT_EQ(wizard.locomotion(), BIPED);
    EXPECT_FALSE(wizard.canEat());
    EXPECT_TRUE(wizard.canHandleObjects());
    EXPECT_TRUE(wizard.isAmbler());
    EXPECT_EQ(wizard.firstConfigurationSplit(), 50);
    EXPECT_EQ(wizard.fourthConfigurationSplit(), 10);
    EXPECT_EQ(wizard.transformationClass(), "wolf");
    ASSERT_TRUE(wizard.isFlier());
    EXPECT_FLOAT_EQ(wizard.flierData().maxTurnRate, std::numbers::pi_v<float>);
    EXPECT_TRUE(wizard.flierData().landsWhenIdle);
    EXPECT_FLOAT_EQ(wizard.flierData().lowCruiseMax, 1.0f);
    ASSERT_EQ(wizard.specialAbilities().size(), 2u);
    // The abilities keep the order of the file, so the area one comes first.
    const VLPhysSpecialAbilityData& area = *wizard.specialAbilities()[0];
    EXPECT_EQ(area.castingLimit(), 3);
    EXPECT_EQ(area.environmentCheck(), VLPhysSpecialAbilityData::VISUAL_CHECK);
    const VLPhysSpecialAbilityData& opponent = *wizard.specialAbilities()[1];
    // A name followed by a number makes a value check and keeps the number, here 12, where
    // "enemies visual" above made a visual one.
    EXPECT_EQ(opponent.environmentCheck(), VLPhysSpecialAbilityData::VALUE_CHECK);
    EXPECT_FLOAT_EQ(opponent.environmentCheckValue(), 12.0f);
    // The end of the input inside the flames block ends it.
    EXPECT_EQ(wizard.flame("general"), "only");

    EXPECT_FLOAT_EQ(
        readClass(VLPhysClassKind::MOBILE, "health_bar_length 3\nclearance 0.8 1.2\n").pData->healthBarLength(), 3.0f);
    EXPECT_FLOAT_EQ(
        readClass(VLPhysClassKind::MOBILE, "clearance 0.8 1.2\nhealth_bar_length 2\n").pData->healthBarLength(), 2.0f);
}

TEST_F(DataTest, ImmobileKeywords)
{
    VLPhysClassContext context;
    context.isRegisteredClass = [](std::string_view name) { return name == "ruin"; };
    const Read read = readClass(VLPhysClassKind::IMMOBILE,
                                "usable\nclearance 1.5\ndamaged_form nowhere\ndamaged_form ruin\nbehaviour guard\n"
                                "variable_root_name tower_a\ntopless_model top\n",
                                context);
    ASSERT_TRUE(read.pData);
    const auto& tower = static_cast<const VLPhysImmobileObjectData&>(*read.pData);
    EXPECT_TRUE(tower.usable());
    EXPECT_FLOAT_EQ(tower.clearance(), 1.5f);
    // "nowhere" is not registered and is passed over, which leaves room for "ruin"; two registered
    // forms would fail the block.
    EXPECT_EQ(tower.damagedForm(), "ruin");
    EXPECT_TRUE(tower.hasBehaviour());
    EXPECT_EQ(tower.variableRootName(), "tower_a");
    EXPECT_TRUE(tower.hasToplessModel());
}
