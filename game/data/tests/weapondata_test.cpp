/*
 * These tests read weapon blocks through the data parser and check the weapons that come out:
 * defaults, demo weapons, copies made from an earlier weapon, and blocks that must be refused.
 * Reading yields an empty optional on success and an error otherwise, after which weapons are
 * fetched from the parser by name. The last test works on a weapon directly, without a parser, to
 * check scaling and body type factors. Angles are degrees in the files but radians in the weapon.
 */
#include "game/data/bodytypes.hpp"
#include "game/data/dataparserimpl.hpp"
#include "game/data/tests/datafixture.hpp"
#include "maths/coordsystem.hpp"
#include "render/importconventions.hpp"

#include <cmath>
#include <numbers>

using gdtest::DataTest;
using gdtest::readParmData;
using gdtest::writeData;

namespace
{
// Follows the same steps as the weapon code, computing in double and narrowing at the end: 5 gives
// about 0.0873.
constexpr float degrees(double value)
{
    return static_cast<float>(value * std::numbers::pi / 180.0);
}
} // namespace

TEST_F(DataTest, AWeaponWithoutKeywordsHasTheDefaults)
{
    // An empty block leaves the constructor's values untouched, so this test must change together
    // with those defaults. The squared range has to agree with the range, 3 and 9.
    VLPhysDataParserImpl parser;
    ASSERT_EQ(readParmData(parser, writeData("w.dat", "weapon plain\n{\n}\n")), std::nullopt);
    const VLPhysWeaponData* pWeapon = parser.weaponData("plain");
    ASSERT_NE(pWeapon, nullptr);
    EXPECT_FLOAT_EQ(pWeapon->range(), 3.0f);
    EXPECT_FLOAT_EQ(pWeapon->squaredRange(), 9.0f);
    EXPECT_EQ(pWeapon->damage(), 10);
    EXPECT_DOUBLE_EQ(pWeapon->attackTime(), 1.5);
    EXPECT_FLOAT_EQ(pWeapon->speed(), 15.0f);
    EXPECT_FLOAT_EQ(pWeapon->damageMultiplier(UNDEAD), 0.5f);
    EXPECT_FLOAT_EQ(pWeapon->damageMultiplier(NOT_UNDEAD), 1.0f);
    EXPECT_FLOAT_EQ(pWeapon->horizontalFireArc(), degrees(5));
    // No factor was set for code 0, and a code without one counts as 1.
    EXPECT_FLOAT_EQ(pWeapon->bodyTypeMultiplier(0), 1.0f);
    EXPECT_FALSE(pWeapon->hasBurnData());
}

TEST_F(DataTest, DemoWeaponsAndCopiesOfWeapons)
{
    // The root stands before the parser is used because the data files are named by relative
    // paths.
    gdtest::InDemoRoot root;
    VLPhysDataParserImpl parser;
    parser.loadAttributes();
    ASSERT_EQ(readParmData(parser, SysPathName("data/parmdata.dat")), std::nullopt);
    const VLPhysWeaponData& bow = *parser.weaponData("bow");
    EXPECT_EQ(bow.type(), RANGED_ARC);
    EXPECT_FLOAT_EQ(bow.verticalRangeMinimum(), -20.0f);
    EXPECT_FLOAT_EQ(bow.verticalRangeMaximum(), 50.0f);
    EXPECT_FLOAT_EQ(bow.horizontalFireArc(), degrees(15));
    // The lookup ignores case: "Shoot" and "shoot" find the same timing, while an animation
    // without a timing gives null.
    ASSERT_TRUE(bow.hasMissileTiming("Shoot"));
    EXPECT_DOUBLE_EQ(bow.missileTiming("shoot")->delay(), 0.4);
    EXPECT_FLOAT_EQ(bow.missileTiming("shoot")->launchAngle(), degrees(35));
    EXPECT_EQ(bow.missileTiming("stand"), nullptr);
    const VLPhysWeaponData& bolt = *parser.weaponData("firebolt");
    ASSERT_TRUE(bolt.hasBurnData());
    EXPECT_EQ(bolt.burnData().flameExemplar, "flame_small");
    EXPECT_DOUBLE_EQ(bolt.burnData().percentage, 50.0);
    EXPECT_TRUE(bolt.hasRadialDamage());
    EXPECT_EQ(parser.weaponData("bite")->damage(), 7);
    EXPECT_FLOAT_EQ(parser.weaponData("bite")->range(), 1.5f);

    // The tower's line, given forwards along -y, up z, right-handed, in the program's axes.
    const MexLine3d& line = parser.weaponData("tower_bolt")->line();
    // A cached length of -1 means that the length has not been worked out yet, so it is looked at
    // before length() is called.
    EXPECT_FLOAT_EQ(line.cachedLength(), -1.0f);
    EXPECT_FLOAT_EQ(line.end1().z(), 3.0f);
    EXPECT_NEAR(line.length(), 1.0f, 1e-5f);
    // The block's own conventions end with it.
    EXPECT_FALSE(renImportConventionsOverridden());
}

TEST_F(DataTest, ACopiedWeaponKeepsBurnDataAndTimingsAndChangesOnlyWhatItNames)
{
    VLPhysDataParserImpl parser;
    // Weapon a appears twice and b copies it in between, so the test shows both which a is found
    // by name and what b took over. The percentage line has no value and therefore leaves the
    // default in place.
    ASSERT_EQ(readParmData(parser, writeData("w.dat", "weapon a\n{\nrange 4\nhorizontal_firearc 90\n"
                                                      "animation attack\n{\nhit_delay 0.2\nlaunch_angle 45\n}\n"
                                                      "burndata\n{\nduration 3\npercentage\n}\n"
                                                      "weapon_link hand\nweapon_link foot\n}\n"
                                                      "weapon b : a\n{\ndamage 2\n}\n"
                                                      "weapon a\n{\nrange 9\n}\n")),
              std::nullopt);
    const VLPhysWeaponData& a = *parser.weaponData("a");
    EXPECT_FLOAT_EQ(a.range(), 4.0f);
    // The second a is stored as well, giving three weapons, but the lookup by name returns the
    // first, with range 4 and not 9.
    EXPECT_EQ(parser.nWeapons(), 3u);
    // The file gives the full arc and the weapon holds half of it: 90 degrees become 45, whose
    // tangent is 1.
    EXPECT_FLOAT_EQ(a.horizontalFireArc(), degrees(45));
    EXPECT_NEAR(a.horizontalFireArcTangent(), 1.0, 1e-6);
    EXPECT_EQ(a.weaponLink(), "hand");
    // The first weapon_link becomes the main link and the next one goes to the additional links.
    ASSERT_EQ(a.additionalWeaponLinks().size(), 1u);
    EXPECT_EQ(a.additionalWeaponLinks()[0], "foot");
    EXPECT_DOUBLE_EQ(a.burnData().percentage, 30.0);
    const VLPhysWeaponData& b = *parser.weaponData("b");
    EXPECT_EQ(b.damage(), 2);
    EXPECT_FLOAT_EQ(b.range(), 4.0f);
    ASSERT_TRUE(b.hasBurnData());
    // Equal values at different addresses: the copy owns its burn data and its timings, so neither
    // weapon depends on the other's lifetime.
    EXPECT_NE(&b.burnData(), &a.burnData());
    EXPECT_DOUBLE_EQ(b.burnData().duration, 3.0);
    ASSERT_EQ(b.nMissileTimings(), 1u);
    EXPECT_NE(&b.missileTiming(0), &a.missileTiming(0));
    EXPECT_FLOAT_EQ(b.missileTiming(0).launchAngle(), degrees(45));
}

TEST_F(DataTest, WeaponBlockErrors)
{
    // The body type must be known before the blocks are read: iron_skin is accepted in lower case,
    // while the unregistered stone is an error.
    registerBodyType("IRON_SKIN");
    // Most rows break a single rule, such as a wrong number of values, an unknown keyword or a
    // missing brace. Burn data is more lenient than the weapon block: its unknown word "flames" is
    // passed over without an error.
    const struct
    {
        const char* text;
        bool error;
    } cases[] = {
        {"weapon c : missing\n{\n}\n", true},
        {"weapon c ; a\n{\n}\n", true},
        {"weapon\n{\n}\n", true},
        {"weapon c\n{\ntype sword\n}\n", true},
        {"weapon c\n{\nrange 1 2\n}\n", true},
        {"weapon c\n{\nvertical_range 1 2 3\n}\n", true},
        {"weapon c\n{\nline 0 0 0 0 0 0\n}\n", true},
        {"weapon c\n{\nanimation attack\ndelay 1\n}\n", true},
        {"weapon c\n{\nanimation attack\n{\ndelay 1\n", true},
        {"weapon c\n{\nanimation attack\n{\nspin 1\n}\n}\n", true},
        {"weapon c\n{\nspecial_body_type_multipliers\n{\niron_skin 0.5\n}\n}\n", false},
        {"weapon c\n{\nspecial_body_type_multipliers\n{\niron_skin 0.5\niron_skin 0.2\n}\n}\n", true},
        {"weapon c\n{\nspecial_body_type_multipliers\n{\nstone 0.5\n}\n}\n", true},
        {"weapon c\n{\naxis conventions forwards +x up +z lefthanded\n}\n", false},
        {"weapon c\n{\naxis conventions forwards +x up +z\n}\n", true},
        {"weapon c\n{\naxis conventions forwards +q up +z lefthanded\n}\n", true},
        {"weapon c\n{\nsword 1\n}\n", true},
        {"weapon c\n{\nburndata\n{\nflames 3\n}\n}\n", false},
    };
    for (const auto& c : cases)
    {
        // A fresh parser for each row keeps a weapon c from an earlier row from being found in a
        // later one.
        VLPhysDataParserImpl parser;
        EXPECT_EQ(readParmData(parser, writeData("w.dat", c.text)).has_value(), c.error) << c.text;
        if (!c.error)
            EXPECT_NE(parser.weaponData("c"), nullptr) << c.text;
        else
            EXPECT_EQ(parser.weaponData("c"), nullptr) << c.text;
    }
}

TEST(VLPhysWeaponDataTest, ScalingScalesRangesAndTheLine)
{
    // Starts from the default range of 3, so a factor of 2 gives 6, and 36 for its square.
    VLPhysWeaponData weapon;
    weapon.setLine(MexLine3d(MexPoint3d(0, 0, 1), MexPoint3d(0, 2, 1)));
    EXPECT_FLOAT_EQ(weapon.line().length(), 2.0f);
    weapon.setMinRange(1.0f);
    weapon.scale(2.0f);
    EXPECT_FLOAT_EQ(weapon.range(), 6.0f);
    EXPECT_FLOAT_EQ(weapon.squaredRange(), 36.0f);
    EXPECT_FLOAT_EQ(weapon.minRange(), 2.0f);
    // Scaling discards the length computed above; the ends are now (0, 0, 2) and (0, 4, 2), hence
    // the 4 below.
    EXPECT_FLOAT_EQ(weapon.line().cachedLength(), -1.0f);
    EXPECT_FLOAT_EQ(weapon.line().length(), 4.0f);
    weapon.setBodyTypeMultiplier(3, 0.5f);
    // The second factor for the same code is ignored and 0.5 stays.
    weapon.setBodyTypeMultiplier(3, 0.7f);
    EXPECT_FLOAT_EQ(weapon.bodyTypeMultiplier(3), 0.5f);
}
