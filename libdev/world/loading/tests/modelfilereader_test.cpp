// Entity description files: the frame of the file, the single-mesh section and the finishing steps.
#include "world/loading/modelfilereader.hpp"

#include "render/importconventions.hpp"
#include "render/meshimportscale.hpp"
#include "system/metafile.hpp"
#include "system/pathname.hpp"
#include "testsupport/testfolder.hpp"
#include "utility/attributemaskset.hpp"
#include "utility/linetokeniser.hpp"
#include "utility/pooledstring.hpp"
#include "world/entity.hpp"
#include "world/iattachmentdata.hpp"
#include "world/impl/entityimpl.hpp"
#include "world/manager.hpp"
#include "world/meshlodtable.hpp"
#include "world/meshobject.hpp"
#include "world/spacedata.hpp"

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

namespace
{
class ModelFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SysMetaFile::setUseMetaFile(false);
        W4dManager::instance().attributeMaskSet().define("fly", 0);
        std::filesystem::copy_file(testsupport::demoDir() / "models/cube.tqm", testsupport::workDir() / "cube.tqm",
                                   std::filesystem::copy_options::overwrite_existing);
    }

    // Reads the text as "test.edf" in the work folder; the reported text lands in `error`.
    bool read(const std::string& text, const std::string& set = "")
    {
        testsupport::writeFile(testsupport::workDir() / "test.edf", text);
        return readFile(SysPathName("test.edf"), set);
    }

    bool readFile(const SysPathName& path, const std::string& set = "")
    {
        W4dModelFileReader reader;
        ::testing::internal::CaptureStderr();
        const bool ok = reader.read(&entity, path, string(set));
        error = ::testing::internal::GetCapturedStderr();
        hasSets = reader.hasResolutionSets();
        return ok;
    }

    const W4dMeshObject* meshObject() const { return dynamic_cast<const W4dMeshObject*>(entity.physicalObject()); }

    W4dEntity entity;
    std::string error;
    bool hasSets = false;
};

const char* const twoLevels = "mesh cube.tqm cube\ndistance 0\nmesh cube.tqm cube\ndistance 50\n";
} // namespace

TEST_F(ModelFileTest, DemoBoxIsATwoLevelModelNamedAfterItsFile)
{
    ASSERT_TRUE(readFile(SysPathName((testsupport::demoDir() / "models/box.edf").string()))) << error;
    EXPECT_EQ(entity.name().text(), "box.edf");
    const W4dMeshObject* pObject = meshObject();
    ASSERT_NE(pObject, nullptr);
    EXPECT_EQ(pObject->nLevels(), 2u);
    EXPECT_FLOAT_EQ(pObject->lodTable()->distance(0), 50.0f);
    EXPECT_FLOAT_EQ(pObject->lodTable()->distance(1), 200.0f);
    // No "obstacles" line: the box.nav beside it gives the space data.
    EXPECT_TRUE(entity.entityImpl().hasSpaceData());
}

TEST_F(ModelFileTest, KeywordsIgnoreCaseAndANameLineNamesTheEntity)
{
    ASSERT_TRUE(read("NAME crate\nMESH cube.tqm cube\nDistance 0\n")) << error;
    EXPECT_EQ(entity.name().text(), "crate");
    ASSERT_NE(meshObject(), nullptr);
    EXPECT_EQ(meshObject()->nLevels(), 1u);
    EXPECT_FALSE(entity.entityImpl().hasSpaceData());
}

TEST_F(ModelFileTest, FailingFilesGiveTheirMessage)
{
    struct Case
    {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"", "Empty .edf file"},
        {"// only a comment\n/* and\n another */\n", "Empty .edf file"},
        {"mesh cube.tqm cube\ndistance 0\nmesh cube.tqm cube\ndistance 50\nmodel cube.tqm\ndistance 0\n",
         "Only 1 model or mesh section allowed"},
        {"mesh cube.tqm cube\ndistance 0\nanimation walk\n", "Unrecognised keyword"},
        {"import_scale 0\nmesh cube.tqm cube\ndistance 0\n", "import_scale value must be greater than zero"},
        {"import_scale -2\n", "import_scale value must be greater than zero"},
        {"attributes\n{\n solid false\n}\nmesh cube.tqm cube\ndistance 0\n",
         "attributes section must come after model/mesh section"},
        {"attributes now\n", "attributes section incorrect. No additional tokens expected after 'attributes'"},
        {"include meshes\n{\n}\n", "include meshes section must come after model/mesh section"},
        {"exclude\n", "exclude meshes section incorrect. 'meshes' token expected after 'exclude'"},
        {"frobnicate\n", "Unrecognised keyword"},
        {"mesh cube.tqm cube\ndistance 0\nmesh cube.tqm cube\ndistance 0\n", "Distance values must increase"},
        {"mesh cube.tqm cube\ndistance -1\n", "Negative distances not allowed"},
        {"mesh cube.tqm cube\n", "'distance' keyword expected"},
        {"mesh cube.tqm cube\nname x\n", "'distance' keyword expected"},
        {"mesh cube.tqm cube\ndistance\n", "2 items expected"},
        {"mesh cube.tqm\n", "3 items expected"},
        {"mesh cube.tqm sphere\ndistance 0\n", "File does not exist or mesh not found in file"},
        {"mesh absent.tqm cube\ndistance 0\n", "File does not exist or mesh not found in file"},
        {"obstacles absent.nav\n", "Obstacle file not found: "},
        {"axis conventions forwards +y up +z rightHanded extra\n", ""},
        {"axis conventions up +z rightHanded left-Handed forwards\n",
         "Axis specifier expected: +x -x +y -y +z  or  -z"},
        {"axis convention forwards +y up +z rightHanded\n", "2nd item must be 'conventions'"},
        {"axis conventions up +z up -z rightHanded\n", "'forwards' direction not specified"},
        {"axis conventions forwards +y rightHanded x y\n", "'up' direction not specified"},
        {"axis conventions forwards +y up +z x\n", "handedness not specified"},
    };
    for (const Case& c : cases)
    {
        entity.name("");
        EXPECT_FALSE(read(c.text)) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " gave " << error;
    }
}

TEST_F(ModelFileTest, MeshSectionBuildsOneLevelPerPair)
{
    ASSERT_TRUE(read(twoLevels)) << error;
    ASSERT_NE(meshObject(), nullptr);
    EXPECT_EQ(meshObject()->nLevels(), 2u);
    EXPECT_FLOAT_EQ(meshObject()->lodTable()->distance(1), 50.0f);
    EXPECT_EQ(entity.name().text(), "test.edf");
}

TEST_F(ModelFileTest, ImportScaleIsUnsetAfterTheFileThatSetIt)
{
    RenMeshImportScale& scale = RenMeshImportScale::instance();
    ASSERT_TRUE(read(std::string("import_scale 2\n") + twoLevels)) << error;
    EXPECT_FALSE(scale.isSet());
    ASSERT_TRUE(read(twoLevels)) << error;
    EXPECT_FALSE(scale.isSet());
    // A scale set outside a file that never names one is left alone; exactly 1 unsets it.
    scale.set(3.0);
    ASSERT_TRUE(read(twoLevels)) << error;
    EXPECT_TRUE(scale.isSet());
    ASSERT_TRUE(read(std::string("import_scale 1\n") + twoLevels)) << error;
    EXPECT_FALSE(scale.isSet());
    // A failing read that set it unsets it too.
    EXPECT_FALSE(read("import_scale 2\nfrobnicate\n"));
    EXPECT_FALSE(scale.isSet());
}

TEST_F(ModelFileTest, AxisConventionsAreGivenBackAfterTheRead)
{
    const MexAxisConventions before = renImportConventionsCurrent();
    ASSERT_TRUE(read(std::string("axis conventions left-Handed up +y forwards -x\n") + twoLevels)) << error;
    EXPECT_EQ(renImportConventionsCurrent().forwards(), before.forwards());
    EXPECT_EQ(renImportConventionsCurrent().up(), before.up());
    EXPECT_FALSE(renImportConventionsOverridden());

    W4dModelFileReader reader;
    RenImportConventionsScope scope;
    testsupport::writeFile(testsupport::workDir() / "axis.txt", "axis conventions forwards -x up +y leftHanded\nnext\n");
    UtlLineTokeniser tokeniser(SysPathName("axis.txt"));
    ASSERT_TRUE(reader.readAxisConventions(tokeniser, scope));
    EXPECT_EQ(renImportConventionsCurrent().forwards(), -1);
    EXPECT_EQ(renImportConventionsCurrent().up(), 2);
    EXPECT_EQ(renImportConventionsCurrent().leftHanded(), 1);
    EXPECT_EQ(tokeniser.tokens()[0], "next");
}

TEST_F(ModelFileTest, ResolutionSetsChooseWhichBlockIsRead)
{
    const std::string file = "resolution_sets\n{\n low\n high\n}\n"
                             "low\n{\n name small\n}\n"
                             "high\n{\n name big\n}\n" +
                             std::string(twoLevels);
    ASSERT_TRUE(read(file, "High")) << error;
    EXPECT_TRUE(hasSets);
    EXPECT_EQ(entity.name().text(), "big");
    ASSERT_TRUE(read(file, "middling")) << error;
    EXPECT_EQ(entity.name().text(), "small");
    ASSERT_TRUE(read(file)) << error;
    EXPECT_EQ(entity.name().text(), "small");
    ASSERT_TRUE(read(twoLevels, "high")) << error;
    EXPECT_FALSE(hasSets);
}

TEST_F(ModelFileTest, ObstaclesLineReadsTheNamedFile)
{
    std::filesystem::copy_file(testsupport::demoDir() / "models/box.nav", testsupport::workDir() / "crate.obs");
    ASSERT_TRUE(read(std::string("obstacles crate.obs\n") + twoLevels)) << error;
    EXPECT_TRUE(entity.entityImpl().hasSpaceData());
}
