// Obstacle and beacon-graph files read into a model's space data, and the reader's errors.
#include "world/loading/obstaclefilereader.hpp"

#include "system/metafile.hpp"
#include "system/pathname.hpp"
#include "testsupport/testfolder.hpp"
#include "utility/attributemaskset.hpp"
#include "world/manager.hpp"
#include "world/spacedata.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace
{
// Writes down what it is handed, one text per item; beacons get ids from 100.
class Recorder : public W4dSpaceVisitor
{
public:
    // The text holds centre, radius, lower and upper height, attribute mask and importance in that
    // order, so "circle (1,2) 1.5 0 3 33 1" is a circle of radius 1.5 between heights 0 and 3 with
    // mask 33 and importance 1.
    void circle(const MexCircle2d& c, float lo, float hi, std::uint32_t mask, std::int32_t importance) override
    {
        items.push_back("circle " + pt(c.centre()) + " " + num(c.radius()) + " " + num(lo) + " " + num(hi) + " " +
                        std::to_string(mask) + " " + std::to_string(importance));
    }
    // The open flag stands between the endpoints and the heights: in "barrier (-1,-2.5) (1,-2.5) 1
    // 0 3 32 0" the first lone 1 is the flag, and 0 and 3 are the heights.
    void barrier(const MexPoint2d& a, const MexPoint2d& b, std::int32_t open, float lo, float hi, std::uint32_t mask,
                 std::int32_t importance) override
    {
        items.push_back("barrier " + pt(a) + " " + pt(b) + " " + std::to_string(open) + " " + num(lo) + " " +
                        num(hi) + " " + std::to_string(mask) + " " + std::to_string(importance));
    }
    void polygon(const Points& points, float lo, float hi, std::uint32_t mask, std::int32_t importance) override
    {
        std::string text = "polygon";
        for (const MexPoint2d& p : points)
            text += " " + pt(p);
        items.push_back(text + " " + num(lo) + " " + num(hi) + " " + std::to_string(mask) + " " +
                        std::to_string(importance));
    }
    // The id returned here is what later arcs must name. Because ids start at 100 while beacon
    // numbers in a file start at 1, an arc that passed on its file number unchanged would show up
    // in the text.
    std::uint32_t beacon(const MexPoint2d& p, float radius) override
    {
        items.push_back("beacon " + pt(p) + " " + num(radius));
        return nextId++;
    }
    void arc(std::uint32_t from, std::uint32_t to, std::int32_t oneWay) override
    {
        items.push_back("arc " + std::to_string(from) + " " + std::to_string(to) + " " + std::to_string(oneWay));
    }

    // Gives floats one short spelling so that expected texts can be typed by hand. std::to_string
    // writes six decimals, so 1.5 goes from "1.500000" to "1.5", and 4 goes from "4.000000"
    // through "4." to "4". Rounding to six places also hides the float error of values such as
    // 0.6.
    static std::string num(float v)
    {
        std::string s = std::to_string(v);
        // The decimal point stops the trimming, so the zero of a whole number such as 10 survives.
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.')
            s.pop_back();
        return s;
    }
    static std::string pt(const MexPoint2d& p) { return "(" + num(p.x()) + "," + num(p.y()) + ")"; }

    std::vector<std::string> items;
    // Counted per recorder, so the first beacon of each fresh visit is 100 again.
    std::uint32_t nextId = 100;
};

class ObstacleFileTest : public ::testing::Test
{
protected:
    // Runs before each test. Archive use is a static setting that the last test turns on, so it
    // must be turned off here for the tests that read plain files, whatever order they run in.
    void SetUp() override
    {
        SysMetaFile::setUseMetaFile(false);
        UtlAttributeMaskSet& set = W4dManager::instance().attributeMaskSet();
        // The second argument is a bit number: fly gives mask 1, burn gives 32, and both together
        // give the 33 expected below.
        set.define("fly", 0);
        set.define("burn", 5);
    }

    // Reads the text as a file; the items handed out, and the reported error text in `error`.
    std::vector<std::string> read(const std::string& text, bool expectOk = true)
    {
        // The file is overwritten by each call. The reader gets only the bare name, so the work
        // folder has to be the place where relative names are looked up.
        testsupport::writeFile(testsupport::workDir() / "test.nav", text);
        W4dSpaceData data;
        W4dObstacleFileReader reader;
        ::testing::internal::CaptureStderr();
        const bool ok = reader.read(data, SysPathName("test.nav"));
        // Ends the capture begun just before the read, so the text holds what was written during
        // the read. GoogleTest allows one stderr capture at a time, so this must run before the
        // next call starts another.
        error = ::testing::internal::GetCapturedStderr();
        // A non-fatal check, since ASSERT_EQ cannot be used in a function that returns a value.
        // The items are collected after a failed read too, which lets a test see what was kept.
        EXPECT_EQ(ok, expectOk) << text << error;
        Recorder recorder;
        data.visit(recorder);
        return recorder.items;
    }

    // Replaced by each call of read(), so check it before reading the next text.
    std::string error;
};

// Wraps the lines in an obstacles section with one circle. They must end with a newline, because
// the closing brace follows them directly.
std::string circleWith(const std::string& lines)
{
    return "obstacles\n{\n circle\n {\n" + lines + " }\n}\n";
}

TEST_F(ObstacleFileTest, DemoShrineGivesEveryKindOfItem)
{
    Recorder recorder;
    W4dSpaceData data;
    W4dObstacleFileReader reader;
    // Fatal, because comparing the items means nothing once the read has failed.
    ASSERT_TRUE(reader.read(data, SysPathName((testsupport::demoDir() / "models/shrine.nav").string())));
    data.visit(recorder);
    // Order counts as well as content: the arcs of a graph come after its beacons and before the
    // next graph.
    const std::vector<std::string> expected = {
        "polygon (-2,2) (0,-2) (-2,-2) 0 4 0 1",
        "polygon (-2,2) (2,2) (2,-2) (0,-2) 0 4 0 1",
        "barrier (-1,-2.5) (1,-2.5) 1 0 3 32 0",
        "circle (0,0) 0.5 0 1 0 0",
        "beacon (-3,-3) 1",
        "beacon (3,-3) 1",
        "beacon (3,3) 1",
        "arc 100 101 0",
        "arc 101 102 1",
        "beacon (0,-1) 0.5",
        "beacon (0,1) 0.5",
        // The second graph's numbers 1 and 2 name the first two beacons of the file.
        "arc 100 101 0",
    };
    EXPECT_EQ(recorder.items, expected);
}

TEST_F(ObstacleFileTest, ItemsAndKeywordsIgnoringCase)
{
    // Coordinates may be parted by a space or a comma. "Major" gives importance 1 and leaving it
    // out gives 0; a barrier without an open line gets 0 for the flag, and one without attributes
    // gets mask 0.
    EXPECT_EQ(read("OBSTACLES\n{\n Circle\n {\n CENTRE (1 2)\n Radius 1.5\n HEIGHT 0 TO 3\n Attributes fly burn\n"
                   " Major\n }\n barrier\n {\n from (0,0) to (5,0)\n height 1 to 2\n }\n}\n"),
              (std::vector<std::string>{"circle (1,2) 1.5 0 3 33 1", "barrier (0,0) (5,0) 0 1 2 0 0"}));
    // Vertices are offsets from the centre: b (1,0) with centre (10,20) becomes (11,20).
    // Sub-polygons pick vertices by position from 0, not by name, so ( 0 2 3 ) takes a, c and d.
    // Each comes out as a polygon of its own with the shared heights, and "minor" gives importance
    // 2.
    EXPECT_EQ(read("obstacles\n{\n polygon\n {\n centre (10, 20)\n height 0 to 1\n minor\n vertices\n {\n"
                   "  vertex a (0,0)\n  vertex b (1,0)\n  vertex c (1,1)\n  vertex d (0,1)\n }\n sub_polygons\n {\n"
                   "  convex_polygon p ( 0 1 2 )\n  convex_polygon q ( 0 2 3 )\n }\n }\n}\n"),
              (std::vector<std::string>{"polygon (10,20) (11,20) (11,21) 0 1 0 2",
                                        "polygon (10,20) (11,21) (10,21) 0 1 0 2"}));
    EXPECT_EQ(read("beacongraph g\n{\n beacon 1 at (0,0) radius 1\n beacon 2 at (5,0) radius 1\n"
                   " arc 1 2 ONE-WAY\n arc 2 1\n}\n"),
              (std::vector<std::string>{"beacon (0,0) 1", "beacon (5,0) 1", "arc 100 101 1", "arc 101 100 0"}));
    // This keyword ends in success with no items, as does an empty file.
    EXPECT_TRUE(read("interior_level and the rest\n").empty());
    EXPECT_TRUE(read("").empty());
}

TEST_F(ObstacleFileTest, ErrorsStopTheReadKeepingWhatCameBefore)
{
    struct Case
    {
        std::string text;
        std::string message;
    };
    // Left without its closing brace so that a case can append a line of its own and then close
    // the graph.
    const std::string graph = "beacongraph g\n{\n beacon 1 at (0,0) radius 1\n beacon 2 at (1,0) radius 1\n";
    // The ordinals in the messages count brackets and commas as items: in "from (0,0) at" the word
    // "at" is the 7th. The bare polygon lacks vertices as well as a height, yet the height message
    // is the one expected.
    const std::vector<Case> cases = {
        {"walls\n", "Unrecognised keyword: walls"},
        {"obstacles\n{\n square\n}\n", "Unrecognised keyword: square"},
        {"obstacles\n(\n", "Line containing only '{' expected"},
        {circleWith(" centre (0,0)\n radius 1\n"), "Height must be specified"},
        {circleWith(" centre (0,0)\n height 0 to 1\n"), "Radius must be specified"},
        {circleWith(" radius 1\n height 0 to 1\n"), "Circle centre must be specified"},
        {circleWith(" height 5 to 5\n"), "Minimum height is not less than maximum height"},
        {circleWith(" height 0 from 5\n"), "3rd item must be 'to'"},
        {circleWith(" radius 0\n"), "Circle radius must be positive"},
        {circleWith(" radius -1\n"), "Circle radius must be positive"},
        {circleWith(" attributes fly swim\n"), "Attribute 'swim' not defined in attributes file"},
        {circleWith(" colour red\n"), "Unrecognised keyword in circle data: colour"},
        {circleWith(" centre (0,0)\n radius 1\n height 0 to 1\n } extra\n"), "Line containing only '}' expected"},
        {"obstacles\n{\n barrier\n {\n from (0,0) at (1,0)\n }\n}\n", "7th item must be 'to'"},
        {"obstacles\n{\n barrier\n {\n open up\n }\n}\n", "Unrecognised open keyword: up"},
        {"obstacles\n{\n barrier\n {\n height 0 to 1\n }\n}\n", "Endpoints must be specified"},
        {"obstacles\n{\n barrier\n {\n from (0,0) to (1,0)\n }\n}\n", "Height must be specified"},
        {"obstacles\n{\n polygon\n {\n vertices\n {\n  point a (0,0)\n }\n }\n}\n",
         "Unrecognised keyword in vertex data: point"},
        {"obstacles\n{\n polygon\n {\n height 0 to 1\n }\n}\n",
         "A poylgon must have at least three vertices, this one has 0"},
        {"obstacles\n{\n polygon\n {\n }\n}\n", "Polygon height MUST be defined."},
        {"obstacles\n{\n polygon\n {\n height 0 to 1\n vertices\n {\n vertex a (0,0)\n vertex b (1,0)\n"
         " vertex c (1,1)\n }\n }\n}\n",
         "At least one sub_polygon MUST be defined for polygon obstacle"},
        {"obstacles\n{\n polygon\n {\n height 0 to 1\n vertices\n {\n vertex a (0,0)\n vertex b (1,0)\n"
         " vertex c (1,1)\n vertex d (0,1)\n }\n sub_polygons\n {\n convex_polygon p ( 0 4 2 )\n }\n }\n}\n",
         "Polygon number 0 index 1 is set to vertex 4 this is greater than vertices size 3"},
        {"beacongraph g\n{\n beacon 2 at (0,0) radius 1\n}\n",
         "Beacon index out of sequence (must count starting from 1)"},
        {"beacongraph g\n{\n beacon 1 on (0,0) radius 1\n}\n", "3rd item must be 'at'"},
        {"beacongraph g\n{\n beacon 1 at (0,0) size 1\n}\n", "9th item must be 'radius'"},
        {"beacongraph g\n{\n beacon 1 at (0,0) radius 0\n}\n", "radius must be greater than zero"},
        {graph + " arc 1 1\n}\n", "Arc cannot join same beacon"},
        {graph + " arc 1 3\n}\n", "Beacon index out of range: 3"},
        {graph + " arc 0 1\n}\n", "Beacon index out of range: 0"},
        {graph + " arc 1 2 both\n}\n", "Unrecognised keyword 'both' ('one-way' expected)"},
        {graph + " road 1 2\n}\n", "Unrecognised keyword in beacon graph: road"},
    };
    for (const Case& c : cases)
    {
        read(c.text, false);
        // Looks for the message anywhere in the output, so the reader may put other text around
        // it.
        EXPECT_NE(error.find(c.message), std::string::npos) << c.text << "\ngave: " << error;
    }
    // The beacons before the bad arc stay in the space data.
    EXPECT_EQ(read(graph + " arc 1 1\n}\n", false).size(), 2u);
}

TEST_F(ObstacleFileTest, NegativeVertexIndexIsRefused)
{
    // The -1 stands at position 1, counting from 0, which is the index the message must name.
    read("obstacles\n{\n polygon\n {\n height 0 to 1\n vertices\n {\n vertex a (0,0)\n vertex b (1,0)\n"
         " vertex c (1,1)\n }\n sub_polygons\n {\n convex_polygon p ( 0 -1 2 )\n }\n }\n}\n",
         false);
    EXPECT_NE(error.find("Polygon number 0 index 1"), std::string::npos) << error;
}

TEST_F(ObstacleFileTest, MissingFileAndArchive)
{
    // The same space data serves both reads, so the single item expected at the end also shows
    // that the failed read added nothing.
    W4dSpaceData data;
    W4dObstacleFileReader reader;
    EXPECT_FALSE(reader.read(data, SysPathName("absent.nav")));
    // As the game reads it: through the packed demo game root.
    SysMetaFile::setMetaFileName(SysPathName((testsupport::gameRootDir() / "VL2.met").string()));
    SysMetaFile::setScrambleMode(1);
    SysMetaFile::setUseMetaFile(true);
    EXPECT_TRUE(reader.read(data, SysPathName("models/goblin.nav")));
    Recorder recorder;
    data.visit(recorder);
    EXPECT_EQ(recorder.items, std::vector<std::string>{"circle (0,0) 0.6 0 2 0 2"});
}
} // namespace
