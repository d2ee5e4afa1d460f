/*
 * Checks the whole parameter file parser, from registering classes to scaling, looking up and
 * reloading them. Building a parser reads its two files at once, so the tests first write the
 * files or enter the demo root, and redirect the error stream when they expect reports. Faults in
 * the file stop the read and keep the classes before them, while a class refused over its weapons
 * is left out and the read goes on. Import scales are applied after a successful read, and a
 * reload starts again from the file.
 */
#include "base/usererror.hpp"
#include "game/data/classdata.hpp"
#include "game/data/dataparser.hpp"
#include "game/data/tests/datafixture.hpp"
#include "game/data/weapondata.hpp"

#include <sstream>

using gdtest::DataTest;
using gdtest::InDemoRoot;
using gdtest::writeData;

namespace
{
struct Counter : VLPhysDataObserver
{
    void dataReloaded() override { ++count; }
    int count = 0;
};

// One class of each kind. The text takes six lines, which the line numbers expected below depend
// on.
const std::string registrations = "registered_classes\n{\nmobile imp\nimmobile hut\nwizard mage\n}\n";
} // namespace

TEST_F(DataTest, TheDemoClassesReadInRegistrationOrder)
{
    // Must come before the parser, whose relative paths are opened from the current folder.
    InDemoRoot root;
    VLPhysDataParser parser(SysPathName("data/parmdata.dat"), SysPathName("data/popshapes.dat"));
    EXPECT_TRUE(parser.readOk());
    const auto classes = parser.classesInRegistrationOrder();
    ASSERT_EQ(classes.size(), 18u);
    EXPECT_EQ(classes[0]->name(), "wizard_law");
    EXPECT_EQ(classes[10]->name(), "shrine_used");
    EXPECT_EQ(classes[11]->name(), "gate");
    EXPECT_EQ(classes[13]->name(), "goblin_lord");
    EXPECT_EQ(classes[17]->name(), "shifter_bat_elder");
    EXPECT_EQ(parser.mobileObjectData("shifter")->transformationClass(), "shifter_bat");
    EXPECT_TRUE(parser.mobileObjectData("shifter_bat")->isFlier());
    EXPECT_EQ(parser.mobileObjectData("goblin")->upgrade(1), "goblin_chief");
    ASSERT_NE(parser.wizardObjectData("wizard_chaos"), nullptr);
    EXPECT_TRUE(parser.wizardObjectData("wizard_chaos")->isCameo());
    EXPECT_TRUE(parser.mobileObjectData("bat")->isFlier());
    EXPECT_EQ(parser.mobileObjectData("archer")->specialAbilities().size(), 1u);
    EXPECT_EQ(parser.immobileObjectData("tower")->damagedForm(), "gate");
    EXPECT_TRUE(parser.immobileObjectData("shrine")->usable());
    EXPECT_EQ(parser.classStatistics("shrine")->hitPoints(), 1);
    EXPECT_EQ(parser.classStatistics("goblin")->hitPoints(), 30);
    EXPECT_EQ(parser.objectData("goblin")->scoreValueWhenKilled(), 10);
    for (const VLPhysObjectData* pClass : classes)
        for (const string& weapon : pClass->weaponNames())
            EXPECT_NE(parser.weaponData(weapon), nullptr) << pClass->name() << " " << weapon;
    EXPECT_EQ(parser.objectData("nobody"), nullptr);
    EXPECT_EQ(parser.classStatistics("nobody"), nullptr);
    // "goblin" exists but is no wizard, so the lookup by kind gives null instead of a record of
    // the wrong type.
    EXPECT_EQ(parser.wizardObjectData("goblin"), nullptr);
    EXPECT_FALSE(parser.hasClass("nobody"));

    parser.clear();
    EXPECT_FALSE(parser.hasClass("goblin"));
    EXPECT_TRUE(parser.registeredClasses().empty());
    EXPECT_EQ(parser.classStatistics("goblin"), nullptr);
}

TEST_F(DataTest, AFaultyParameterFileNamesItsLineAndKeepsWhatCameBefore)
{
    std::ostringstream log;
    BaseUserError& errors = BaseUserError::instance();
    // Set before the parser is built, because its constructor does the reading and reporting.
    errors.setStream(&log);
    // The error object is shared by the tests, so its count is compared with this earlier value,
    // not with zero.
    const std::uint32_t fatal = errors.fatalErrorCount();
    VLPhysDataParser parser(writeData("parmdata.dat", registrations + "class imp\n{\nhitpoints 5\n}\n"
                                                                      "class hut\n{\nhitpionts 5\n}\n"
                                                                      "class mage\n{\n}\n"),
                            writeData("popshapes.dat", ""));
    // Taken back before log goes out of scope, or the shared error object would keep a pointer to
    // a dead stream.
    errors.setStream(nullptr);
    EXPECT_FALSE(parser.readOk());
    EXPECT_TRUE(parser.hasClass("imp"));
    EXPECT_FALSE(parser.hasClass("hut"));
    EXPECT_FALSE(parser.hasClass("mage"));
    EXPECT_NE(log.str().find("line 13"), std::string::npos) << log.str();
    EXPECT_NE(log.str().find("hitpionts 5"), std::string::npos) << log.str();
    EXPECT_EQ(errors.fatalErrorCount(), fatal);
}

TEST_F(DataTest, AClassNamingAWeaponWithoutALinkIsRefusedAndTheReadGoesOn)
{
    std::ostringstream log;
    BaseUserError& errors = BaseUserError::instance();
    errors.setStream(&log);
    const std::uint32_t recoverable = errors.recoverableErrorCount();
    const std::string weapons = "weapon paw\n{\nrange 1\n}\nweapon bolt\n{\ntype spell_ranged_linear\n}\n"
                                "weapon sword\n{\nweapon_link hand\n}\n";
    VLPhysDataParser parser(writeData("parmdata.dat", weapons + registrations +
                                                          "class imp\n{\nweapon sword\nweapon paw\n}\n"
                                                          "class hut\n{\nweapon bolt\n}\n"
                                                          "class mage\n{\ntype wizard\nweapon bolt\n}\n"),
                            writeData("popshapes.dat", ""));
    errors.setStream(nullptr);
    EXPECT_TRUE(parser.readOk());
    // One weapon without a link is enough to refuse the class, although its "sword" has one.
    EXPECT_FALSE(parser.hasClass("imp"));
    EXPECT_FALSE(parser.hasClass("hut")) << "only a wizard's spell weapon fires without a link";
    EXPECT_TRUE(parser.hasClass("mage"));
    EXPECT_EQ(errors.recoverableErrorCount(), recoverable + 2);
    EXPECT_NE(log.str().find("parmdata.dat line 22: class imp: its weapon paw has no \"weapon_link\""),
              std::string::npos)
        << log.str();
}

TEST_F(DataTest, TopLevelRulesOfTheParameterFile)
{
    // The accepted cases are the surprising ones: a registration block cut off by the end of the
    // file, and a speed factor line without its value. Body type names are compared without regard
    // to case, so "beast" and "BEAST" are a repeat and fail, and a class block needs its class
    // registered beforehand.
    const struct
    {
        const char* text;
        bool ok;
    } cases[] = {
        {"registered_classes\n{\nflying imp\n}\n", false},
        {"registered_classes\n{\nmobile imp extra\n}\n", false},
        {"registered_classes\n}\n", false},
        {"registered_classes\n{\nmobile imp\n", true},
        {"registered_body_types\n{\nbeast\nBEAST\n}\n", false},
        {"class imp\n{\n}\n", false},
        {"misspelt_keyword\n", false},
        {"default_uphill_speed_factor 0.01\ndefault_downhill_speed_factor\n", true},
    };
    for (const auto& test : cases)
    {
        VLPhysDataParser parser(writeData("p.dat", test.text), writeData("s.dat", ""));
        EXPECT_EQ(parser.readOk(), test.ok) << test.text;
    }

    // The first class line is in capitals to show that keywords and names are lowered. The default
    // factor sits between the two classes, and "mage" is defined twice, first with a "use_model"
    // that names no model.
    VLPhysDataParser parser(writeData("p.dat", registrations +
                                                   "CLASS IMP USE_MODEL Imp_Model\n{\n}\n"
                                                   "default_uphill_speed_factor 0.5\n"
                                                   "class mage use_model\n{\n}\nclass mage\n{\nmax_mana 9\n}\n"),
                            writeData("s.dat", ""));
    ASSERT_TRUE(parser.readOk());
    // A default factor holds only for classes read after its line: imp keeps 1, mage gets 0.5.
    EXPECT_FLOAT_EQ(parser.mobileObjectData("imp")->uphillSpeedFactor(), 1.0f);
    EXPECT_FLOAT_EQ(parser.mobileObjectData("mage")->uphillSpeedFactor(), 0.5f);
    // The first definition stays.
    EXPECT_EQ(parser.wizardObjectData("mage")->maxMana(), 100);
    // Only imp is waiting for a model; the "use_model" without a name is accepted but adds no
    // entry.
    ASSERT_EQ(parser.pendingUseModels().size(), 1u);
    EXPECT_EQ(parser.pendingUseModels()[0].first, "imp");
    EXPECT_EQ(parser.pendingUseModels()[0].second, "imp_model");
}

TEST_F(DataTest, ImportScalesApplyAfterAGoodReadOnly)
{
    const std::string text = "weapon stick\n{\nrange 2\nweapon_link hand\n}\n" + registrations +
                             "class imp\n{\nimport_scale 2\nweapon stick\nclearance 0.5 1\nforwards_distance 1\n}\n"
                             "class hut\n{\nimport_scale 0.5\nclearance 2\n}\n";
    VLPhysDataParser good(writeData("p.dat", text), writeData("s.dat", ""));
    ASSERT_TRUE(good.readOk());
    // With a scale of 2 the clearances 0.5 and 1 become 1 and 2. The health bar was derived as 2 x
    // 0.5 = 1 and doubles as well, and so does the range of the weapon the class names, from 2 to
    // 4. The hut goes the other way, 2 x 0.5 = 1.
    EXPECT_FLOAT_EQ(good.mobileObjectData("imp")->clearance(), 1.0f);
    EXPECT_FLOAT_EQ(good.mobileObjectData("imp")->interactionClearance(), 2.0f);
    EXPECT_FLOAT_EQ(good.mobileObjectData("imp")->forwardsDistance(), 2.0f);
    EXPECT_FLOAT_EQ(good.mobileObjectData("imp")->healthBarLength(), 2.0f);
    EXPECT_FLOAT_EQ(good.weaponData("stick")->range(), 4.0f);
    EXPECT_FLOAT_EQ(good.immobileObjectData("hut")->clearance(), 1.0f);

    // The text is the same but for a last line that fails, so the classes are read but keep their
    // unscaled values.
    VLPhysDataParser bad(writeData("p.dat", text + "oops\n"), writeData("s.dat", ""));
    EXPECT_FALSE(bad.readOk());
    EXPECT_FLOAT_EQ(bad.mobileObjectData("imp")->clearance(), 0.5f);
}

TEST_F(DataTest, AWeaponNamedByClassesOfDifferentScalesIsScaledOncePerClass)
{
    // Classes are scaled in name order: elf, imp, mage, ogre.
    const std::string text = "weapon stick\n{\nrange 2\nweapon_link hand\n}\nweapon club\n{\nrange 1\n"
                             "weapon_link hand\n}\n"
                             "registered_classes\n{\nmobile elf\nmobile imp\nmobile mage\nmobile ogre\n}\n"
                             "class elf\n{\nimport_scale 2\nweapon stick\nweapon stick\n}\n"
                             "class imp\n{\nimport_scale 2\nweapon stick\n}\n"
                             "class mage\n{\nimport_scale 3\nweapon stick\nweapon club\n}\n"
                             "class ogre\n{\nweapon stick\nweapon club\n}\n";
    VLPhysDataParser parser(writeData("p.dat", text), writeData("s.dat", ""));
    ASSERT_TRUE(parser.readOk());
    // The second pass repeats the checks after a reload. Scaling must begin again from the file's
    // ranges; applied to ranges already scaled, elf's stick would reach 8.
    for (int pass = 0; pass < 2; ++pass)
    {
        // Each range is the file's value times the scale of the class: 2 x 2 for elf, though it
        // names the stick twice, 2 x 3 for mage, and the plain 2 for ogre, which sets no scale.
        // "goblin" is not a class here and gets the same stick as a lookup by name alone.
        const struct
        {
            const char* className;
            const char* weapon;
            float range;
        } cases[] = {
            {"elf", "stick", 4.0f}, {"imp", "stick", 4.0f}, {"mage", "stick", 6.0f},   {"ogre", "stick", 2.0f},
            {"mage", "club", 3.0f}, {"ogre", "club", 1.0f}, {"goblin", "stick", 4.0f},
        };
        for (const auto& c : cases)
        {
            const VLPhysWeaponData* pWeapon = parser.weaponData(c.className, c.weapon);
            ASSERT_NE(pWeapon, nullptr) << c.className << " " << c.weapon;
            EXPECT_FLOAT_EQ(pWeapon->range(), c.range) << c.className << " " << c.weapon << " pass " << pass;
            // The squared range is stored apart from the range and has to follow the scaling:
            // mage's stick gives 6 and 36.
            EXPECT_FLOAT_EQ(pWeapon->squaredRange(), c.range * c.range) << c.className << " " << c.weapon;
        }
        // By name alone, the weapon as scaled for the first class naming it.
        EXPECT_FLOAT_EQ(parser.weaponData("stick")->range(), 4.0f);
        // Mage is the first class to name the club, so its scale of 3 applies here.
        EXPECT_FLOAT_EQ(parser.weaponData("club")->range(), 3.0f);
        EXPECT_EQ(parser.weaponData("ogre", "axe"), nullptr);
        parser.reload();
        ASSERT_TRUE(parser.readOk());
    }
}

TEST_F(DataTest, ObserversAndReload)
{
    InDemoRoot root;
    VLPhysDataParser parser(SysPathName("data/parmdata.dat"), SysPathName("data/popshapes.dat"));
    Counter first;
    Counter second;
    parser.addObserver(&first);
    // Adding an observer twice still brings one call per reload, and removing one that is already
    // gone does nothing.
    parser.addObserver(&first);
    parser.addObserver(&second);
    parser.removeObserver(&second);
    parser.removeObserver(&second);
    parser.reload();
    // The read in the constructor came before the observer was added, so only the reload is
    // counted.
    EXPECT_EQ(first.count, 1);
    EXPECT_EQ(second.count, 0);
    EXPECT_TRUE(parser.readOk());
    // Still 18, so a reload replaces the classes instead of adding to them.
    EXPECT_EQ(parser.classesInRegistrationOrder().size(), 18u);
    EXPECT_EQ(parser.classStatistics("wolf")->hitPoints(), 24);
}
