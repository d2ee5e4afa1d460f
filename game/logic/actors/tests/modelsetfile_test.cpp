#include "game/logic/actors/modelsetfile.hpp"

#include "system/pathname.hpp"

#include <gtest/gtest.h>

TEST(ModelSetFile, TheOptionFollowsThePathAndTheChoiceNamesTheSet)
{
    EXPECT_EQ(modelSetOptionId(SysPathName("models/visualfx/fire.cdf")), 9);
    EXPECT_EQ(modelSetOptionId(SysPathName("models/other/tree.lod")), 10);
    EXPECT_EQ(modelSetOptionId(SysPathName("models/actors/visualfx/orc.lod")), 8) << "actors wins";
    EXPECT_EQ(modelSetOptionId(SysPathName("models/Actors/orc.lod")), 10) << "compared with case";

    SysPathName file;
    modelSetFileName(&file, SysPathName("models/actors/orc.lod"), 1);
    EXPECT_EQ(file.pathname(), "models\\actors\\orc.mesh_set_high.bin");
    modelSetFileName(&file, SysPathName("models/actors/orc.lod"), 3);
    EXPECT_EQ(file.pathname(), "models\\actors\\orc.skinned_set_high.bin");
    modelSetFileName(&file, SysPathName("models/greenvale.lod"));
    EXPECT_EQ(file.pathname(), "models\\greenvale.mesh_set_low.bin") << "the first choice";
    modelSetFileName(&file, SysPathName("models/greenvale.lod"), 4);
    EXPECT_EQ(file, SysPathName("models/greenvale.mesh_set_low.bin")) << "beyond the table";
    EXPECT_EQ(modelSetName(2), std::string("skinned_set_low"));
    EXPECT_EQ(modelSetName(modelSetNameCount), nullptr);
}
