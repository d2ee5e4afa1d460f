// Attributes files: placements with their transforms and attribute bits (the demo attribute
// list), each error text, where reading stops, and the demo planet's file from disk and archive.
#include "world/loading/attributesfilereader.hpp"

#include "maths/eulerangles.hpp"
#include "maths/transform3d.hpp"
#include "system/metafile.hpp"
#include "system/pathname.hpp"
#include "testsupport/testfolder.hpp"
#include "utility/attributemaskset.hpp"
#include "utility/attributemasksetparser.hpp"
#include "world/manager.hpp"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace
{
// One placement as the reader handed it over, copied by value so that it can be checked after the
// reader is gone.
struct Placement
{
    std::string name;
    MexTransform3d transform;
    std::uint32_t bits;
};

// Keeps the placements in the order of the calls. As the reader delivers while it reads, the list
// also shows how far it came before an error.
class Recorder : public AttributesFileReader
{
public:
    std::vector<Placement> placements;

protected:
    void placement(const string& name, const MexTransform3d& transform, std::uint32_t bits) override
    {
        placements.push_back({std::string(name), transform, bits});
    }
};

// The heading in radians, taken from the rotation by way of Euler angles. A half turn may come
// back as plus or minus pi, so such a result has to be compared without its sign.
float azimuthOf(const MexTransform3d& transform)
{
    MexEulerAngles angles;
    transform.rotation(angles);
    return angles.azimuth().asScalar();
}

class AttributesFileTest : public ::testing::Test
{
protected:
    // The attribute names must be in the world manager's mask set before a file is read, or every
    // name would count as undefined. A failed ASSERT here keeps the test body from running.
    void SetUp() override
    {
        SysMetaFile::setUseMetaFile(false);
        UtlAttributeMaskSetParser parser;
        ASSERT_TRUE(parser.parse(SysPathName((testsupport::demoDir() / "data/attributes.lst").string()),
                                 W4dManager::instance().attributeMaskSet()));
    }

    // Reads the text as a file: the placements, the result in ok and the reported text in error.
    std::vector<Placement> read(const std::string& text)
    {
        testsupport::writeFile(testsupport::workDir() / "test.eif", text);
        Recorder reader;
        ::testing::internal::CaptureStderr();
        ok = reader.read(SysPathName("test.eif"));
        error = ::testing::internal::GetCapturedStderr();
        return reader.placements;
    }

    bool ok = false;
    std::string error;
};

const std::uint32_t BURN = 1u << 5;
// The highest of the 32 bits. The literal has to be unsigned, as this shift doesn't fit a signed
// int.
const std::uint32_t SACRED = 1u << 31;

TEST_F(AttributesFileTest, ALineGivesTheNamedModelItsPlaceHeadingAndAttributes)
{
    struct Case
    {
        const char* line;
        std::uint32_t bits;
    };
    // The word "attributes" may stand without names and then gives no bits. Another word in its
    // place, as in "flags burn", isn't an error: the placement is delivered and the name after it
    // is not looked up. Two names are joined by or, so burn and sacred give bits 5 and 31.
    for (const Case& c : {Case{"tree position 1 2 3 orientation 90", 0}, Case{"tree Position 1 2 3 ORIENTATION 90", 0},
                          Case{"tree position 1 2 3 orientation 90 attributes", 0},
                          Case{"tree position 1 2 3 orientation 90 ATTRIBUTES burn", BURN},
                          Case{"tree position 1 2 3 orientation 90 attributes burn sacred", BURN | SACRED},
                          Case{"tree position 1 2 3 orientation 90 flags burn", 0}})
    {
        const std::vector<Placement> placements = read(std::string(c.line) + "\n");
        EXPECT_TRUE(ok) << c.line << error;
        ASSERT_EQ(placements.size(), 1u) << c.line;
        const Placement& p = placements[0];
        EXPECT_EQ(p.name, "tree") << c.line;
        EXPECT_TRUE(p.transform.position() == MexPoint3d(1, 2, 3)) << c.line;
        EXPECT_NEAR(azimuthOf(p.transform), 3.14159265f / 2.0f, 1e-5f) << c.line;
        // The angle alone wouldn't show which way the model turns. A quarter turn takes the x axis
        // to (0, 1, 0); a turn the other way would give y = -1.
        MexVec3 x(1, 0, 0);
        p.transform.transform(x);
        EXPECT_NEAR(x.y(), 1.0f, 1e-5f) << "turned about z: " << c.line;
        EXPECT_EQ(p.bits, c.bits) << c.line;
    }
}

TEST_F(AttributesFileTest, EachFaultyLineEndsTheReadingWithItsText)
{
    struct Case
    {
        const char* text;
        std::size_t placements;
        const char* message;
    };
    // The first text has six items where a placement needs at least seven. In the second, the good
    // line before the fault is delivered and the good line after it is not, so one placement
    // remains. Lines are counted from 1 in the messages.
    for (const Case& c :
         {Case{"Tree position 1 2 3 orientation\n", 0,
               "test.eif(1): Invalid number of tokens in: 'Tree position 1 2 3 orientation'"},
          Case{"a position 1 2 3 orientation 0\ntree at 1 2 3 orientation 90\nb position 0 0 0 orientation 0\n", 1,
               "test.eif(2): Invalid keyword(s) in: 'tree at 1 2 3 orientation 90'"},
          // The placement of a line with an undefined attribute is delivered, with the bits before it.
          Case{"tree position 1 2 3 orientation 90 attributes burn wings sacred\nb position 0 0 0 orientation 0\n", 1,
               "test.eif(1): Attribute 'wings' not defined in attributes file!"}})
    {
        const std::vector<Placement> placements = read(c.text);
        EXPECT_FALSE(ok) << c.text;
        EXPECT_EQ(placements.size(), c.placements) << c.text;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        if (!placements.empty())
        {
            // With "burn wings sacred" only burn is set: the names are taken from left to right
            // and the undefined one ends the list before sacred is reached.
            EXPECT_EQ(placements.back().bits, std::string(c.text).find("burn") != std::string::npos ? BURN : 0u);
        }
    }
}

TEST_F(AttributesFileTest, EmptyFilesCommentsAndNumbersReadAsTheCLibraryReadsThem)
{
    EXPECT_TRUE(read("").empty());
    EXPECT_TRUE(ok);
    // Numbers are read as far as they make sense: "x" gives 0, "-2.5e1" gives -25, "+4" gives 4
    // and "180deg" gives 180. The blank line and both kinds of comment yield no placement.
    const std::vector<Placement> placements =
        read("// placements\n\nrock position x -2.5e1 +4 orientation 180deg /* turned */\n");
    EXPECT_TRUE(ok) << error;
    ASSERT_EQ(placements.size(), 1u);
    EXPECT_TRUE(placements[0].transform.position() == MexPoint3d(0, -25, 4));
    EXPECT_NEAR(std::fabs(azimuthOf(placements[0].transform)), 3.14159265f, 1e-5f);

    Recorder reader;
    ::testing::internal::CaptureStderr();
    // An absent file is an error with a message, unlike the empty file above, which is read
    // successfully and gives no placements.
    EXPECT_FALSE(reader.read(SysPathName("absent.eif")));
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("Attributes file not found: absent.eif"),
              std::string::npos);
}

TEST_F(AttributesFileTest, TheDemoPlanetsPlacementsFromDiskAndArchive)
{
    const std::string path = "models/planets/greenvale/greenvale.eif";
    // Disk comes first because the archive pass switches the archive on and leaves it on; SetUp
    // turns it off again for the next test here.
    for (const bool archive : {false, true})
    {
        Recorder reader;
        if (archive)
        {
            // The archive's name and scramble mode are set before it is switched on, so that they
            // are in place for the first file looked up in it. Inside the archive the file goes by
            // its relative path, while the disk pass puts the demo folder in front.
            SysMetaFile::setMetaFileName(SysPathName((testsupport::gameRootDir() / "VL2.met").string()));
            SysMetaFile::setScrambleMode(1);
            SysMetaFile::setUseMetaFile(true);
            ASSERT_TRUE(reader.read(SysPathName(path)));
        }
        else
            ASSERT_TRUE(reader.read(SysPathName((testsupport::demoDir() / path).string())));
        ASSERT_EQ(reader.placements.size(), 3u) << "archive " << archive;
        EXPECT_EQ(reader.placements[1].name, "box");
        EXPECT_EQ(reader.placements[1].bits, (1u << 7) | (1u << 8)) << "heavy and fragile";
        EXPECT_EQ(reader.placements[2].name, "shrine");
        EXPECT_EQ(reader.placements[2].bits, SACRED);
    }
}
} // namespace
