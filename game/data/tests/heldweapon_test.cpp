/*
 * Writes a held weapon to a stream in memory, reads it back as a new object and then reloads the
 * weapon data. Both weapons must find the same class data before and after the reload, so neither
 * may hold on to a pointer from the earlier load.
 */
#include "game/data/heldweapon.hpp"
#include "game/data/tests/datafixture.hpp"
#include "game/data/weapondata.hpp"
#include "persistence/istream.hpp"
#include "persistence/ostream.hpp"
#include "persistence/persistence.hpp"

#include <sstream>

using gdtest::DataTest;
using gdtest::InDemoRoot;

TEST_F(DataTest, AHeldWeaponSurvivesAWriteAReadAndAReload)
{
    InDemoRoot root;
    VLPhysWeapon bow("bow");
    ASSERT_NE(bow.weaponData(), nullptr);
    EXPECT_FLOAT_EQ(bow.weaponData()->range(), 12.0f);
    EXPECT_EQ(VLPhysWeapon("no_such_weapon").weaponData(), nullptr);

    std::ostringstream target(std::ios::binary);
    {
        // The inner block ends the output stream's life before the text is taken from the target.
        PerOstream out(target);
        // Written through a pointer, because it is read back through one: the read creates the
        // object, and the test has to delete it.
        out << static_cast<const VLPhysWeapon*>(&bow);
    }
    std::istringstream source(target.str(), std::ios::binary);
    PerIstream in(source);
    VLPhysWeapon* pRead = nullptr;
    in >> pRead;
    ASSERT_FALSE(in.failed()) << in.errorText();
    ASSERT_NE(pRead, nullptr);
    EXPECT_EQ(pRead->name(), "bow");
    EXPECT_EQ(pRead->weaponData(), bow.weaponData());

    VLPhysDataParser::instance().reload();
    ASSERT_NE(pRead->weaponData(), nullptr);
    EXPECT_EQ(pRead->weaponData(), VLPhysDataParser::instance().weaponData("bow"));
    EXPECT_FLOAT_EQ(pRead->weaponData()->range(), 12.0f);
    EXPECT_EQ(bow.weaponData(), pRead->weaponData());
    delete pRead;
}
