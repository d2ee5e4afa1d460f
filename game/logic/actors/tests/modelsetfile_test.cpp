/*
 * Checks how a model's path becomes the name of its model set file. The path picks an option id, a
 * choice number picks a set name, and that name with .bin replaces the path's extension. The first
 * test passes explicit choices or leaves the choice out; the second puts the demo options table in
 * place and lets the VLLogOptions singleton supply the choice.
 */
#include "game/logic/actors/modelsetfile.hpp"

#include "game/logic/scenario/options.hpp"

#include "system/metafile.hpp"
#include "system/pathname.hpp"
#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <filesystem>

TEST(ModelSetFile, TheOptionFollowsThePathAndTheChoiceNamesTheSet)
{
    EXPECT_EQ(modelSetOptionId(SysPathName("models/visualfx/fire.cdf")), 9);
    EXPECT_EQ(modelSetOptionId(SysPathName("models/other/tree.lod")), 10);
    EXPECT_EQ(modelSetOptionId(SysPathName("models/actors/visualfx/orc.lod")), 8) << "actors wins";
    // The capital A keeps this from matching the actors folder, so it falls to 10, the id that
    // paths outside the special folders get.
    EXPECT_EQ(modelSetOptionId(SysPathName("models/Actors/orc.lod")), 10) << "compared with case";

    SysPathName file;
    modelSetFileName(&file, SysPathName("models/actors/orc.lod"), 1);
    EXPECT_EQ(file.pathname(), "models\\actors\\orc.mesh_set_high.bin");
    modelSetFileName(&file, SysPathName("models/actors/orc.lod"), 3);
    EXPECT_EQ(file.pathname(), "models\\actors\\orc.skinned_set_high.bin");
    modelSetFileName(&file, SysPathName("models/greenvale.lod"));
    EXPECT_EQ(file.pathname(), "models\\greenvale.mesh_set_low.bin") << "the first choice";
    // Choice 4 falls back to the first set here, whereas modelSetName answers null for an index
    // past its names.
    modelSetFileName(&file, SysPathName("models/greenvale.lod"), 4);
    EXPECT_EQ(file, SysPathName("models/greenvale.mesh_set_low.bin")) << "beyond the table";
    EXPECT_EQ(modelSetName(2), std::string("skinned_set_low"));
    EXPECT_EQ(modelSetName(modelSetNameCount), nullptr);
}

TEST(ModelSetFile, TheGameOptionsChooseTheSet)
{
    SysMetaFile::setUseMetaFile(false);
    std::filesystem::create_directories("data");
    std::filesystem::copy_file(testsupport::demoDir() / "data" / "Options.dat", "data/Options.dat",
                               std::filesystem::copy_options::overwrite_existing);
    VLLogOptions& options = VLLogOptions::instance();
    SysPathName file;
    // The demo table's defaults: actors at choice 1, visual effects at 2, the others at 0.
    modelSetFileName(&file, SysPathName("models/actors/orc.lod"));
    EXPECT_EQ(file, SysPathName("models/actors/orc.mesh_set_high.bin"));
    modelSetFileName(&file, SysPathName("models/visualfx/fire.cdf"));
    EXPECT_EQ(file, SysPathName("models/visualfx/fire.skinned_set_low.bin"));
    modelSetFileName(&file, SysPathName("models/greenvale.lod"));
    EXPECT_EQ(file, SysPathName("models/greenvale.mesh_set_low.bin"));

    // The singleton keeps this choice after the test ends, as nothing here sets it back.
    options.setChoice(VLLogOptions::OTHER_MODEL_SET, 1);
    modelSetFileName(&file, SysPathName("models/greenvale.lod"));
    EXPECT_EQ(file, SysPathName("models/greenvale.mesh_set_high.bin"));
    EXPECT_EQ(modelSetChoice(VLLogOptions::ACTOR_MODEL_SET), 1) << "the other options keep theirs";
}
