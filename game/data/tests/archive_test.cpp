/*
 * Reads five data tables of the demo game root through the packed archive and checks a sample
 * value or count from each. The archive's name and scramble mode are set before it is switched on,
 * the tables are built while it is on, and the checks run once it is off again.
 */
#include "game/data/aiprofilestore.hpp"
#include "game/data/difficultymodifiers.hpp"
#include "game/data/experiencedata.hpp"
#include "game/data/portmanteaudatarepository.hpp"
#include "game/data/stringidtable.hpp"
#include "game/data/tests/datafixture.hpp"
#include "system/metafile.hpp"

using gdtest::DataTest;

TEST_F(DataTest, DemoFilesReadThroughThePackedArchive)
{
    // As the game reads them: from "VL2.met", which the build packs from the demo game root.
    gdtest::InDemoRoot root;
    SysMetaFile::setMetaFileName(SysPathName("VL2.met"));
    SysMetaFile::setScrambleMode(1);
    SysMetaFile::setUseMetaFile(true);
    const VLPhysStringIdTable strings(SysPathName("data/strings.dat"));
    const VLPhysExperienceDataImpl experience(SysPathName("data/experience.dat"));
    const VLPhysDifficultyModifiers modifiers(SysPathName("data/DifficultyModifiers.dat"));
    const VLPhysPortmanteauDataRepository portmanteaus(SysPathName("data/portmanteau.dat"));
    const VLPhysAIProfileStore profiles(SysPathName("data/AIProfiles.dat"));
    // Off before the checks, so that the second string table below comes from the loose file and
    // its size can be held against the packed one.
    SysMetaFile::setUseMetaFile(false);

    EXPECT_EQ(strings.id("ids_ing_toadstool"), 1500);
    EXPECT_EQ(strings.size(), VLPhysStringIdTable(SysPathName("data/strings.dat")).size());
    EXPECT_EQ(experience.epsRequiredForLord(), 300);
    EXPECT_DOUBLE_EQ(modifiers.maxMana()[1][DIFFICULTY_WIZARD], 1.5);
    EXPECT_EQ(portmanteaus.size(), 4u);
    EXPECT_TRUE(profiles.contains("qb1"));
    EXPECT_TRUE(profiles.contains("warden"));
}
