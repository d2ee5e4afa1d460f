/*
 * Runs tqmRead on TQM text and checks everything a read gives out: the result and its counts, the
 * diagnostics, what reaches standard output and the closing report. Most tests start from one
 * sample text and change a single place in it with sampleWith(). readText() then writes the text
 * to a file and passes it on to readStream(), which gathers the outcome in a Read. Tables of such
 * changes go through checkCases(). The expected line and token numbers follow from the exact
 * layout of the sample, so an edit there moves them.
 */
#include "render/tqmreader.hpp"

#include "render/tests/reportcollector.hpp"
#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// One read with everything it produced.
struct Read
{
    // Holds a starting value until readStream() assigns the real result.
    TqmReadResult result{TqmReadResult::READ, 0, 0, nullptr};
    std::vector<std::string> diagnostics; // "error: ...", "warning: ...", "hint: ..."
    std::string standardOutput;
    std::string report;
};

// The collector and the redirected standard output are in place before tqmRead() runs, so that
// whatever it emits is caught. The stream is taken as it is, which lets a caller pass one that
// failed to open.
Read readStream(std::istream& in)
{
    Read read;
    ReportCollector reports;
    std::ostringstream captured;
    // rdbuf() returns the previous buffer, which has to be put back before captured is destroyed,
    // or std::cout would be left writing to a dead buffer.
    std::streambuf* pOld = std::cout.rdbuf(captured.rdbuf());
    TqmDiagnosticLog log;
    read.result = tqmRead(in, &log);
    std::cout.rdbuf(pOld);
    for (const TqmDiagnostic& diagnostic : log)
    {
        // Streaming a diagnostic puts its kind in front, which gives the "error: ", "warning: "
        // and "hint: " prefixes the tables expect.
        std::ostringstream text;
        text << diagnostic;
        read.diagnostics.push_back(text.str());
    }
    read.standardOutput = captured.str();
    read.report = reports.texts;
    return read;
}

// Through a file opened in binary, as the game opens them.
Read readText(const std::string& text)
{
    // Each call overwrites the same file. Binary mode matters for the case with carriage returns,
    // which a text-mode stream on Windows would remove before the scanner saw them.
    testsupport::writeFile("mesh.tqm", text);
    std::ifstream in("mesh.tqm", std::ios::binary);
    return readStream(in);
}

const std::string sample = R"(.tqm 1.0
header { copyright ("c"), author ("a // b"), axis set { forward (-y), up (+z), <right_handed> } }
mesh "tri" {
 transform { translation (1,2,3), rotation (3.14159, (0,0,1)), scale (2,2,2) }
 materials {
  1 "red", ambient (1,1,1), diffuse (1,0,0), specular (0,0,0), illum (0.5), opacity (1), fog (1), <single_sided>, <coplanar_not>, <sort_depth>;
  2 "rock", texture { "rock.tga", <blend_bilinear>, <u_clamp>, <v_mirror> }, ambient (0.5,0.5,0.5), diffuse (1,1,1), specular (0.25,0,0), illum (0), opacity (0.5), fog (-2.5), <double_sided>, <coplanar_inter_mesh> 2, <sort_abs_alpha> 3, <additive_alpha>, <one_bit_alpha>;
 }
 normals { 1 (0,0,2); }
 vertices {
  1 (0,0,0), #1, uv (0,0), diffuse (1,1,1), specular (0,0,0), illum (0), opacity (1);
  2 (1,0,0), #1, uv (1,0), diffuse (1,1,1), specular (0,0,0), illum (0), opacity (1);
  3 (0,1,0), #1, uv (0,1), diffuse (1,1,1), specular (0,0,0), illum (0), opacity (1);
 }
 facets { 1 #1, #2, #3; }
 face groups { 1 #1, { #1; }; }
 turn to face { 1 centre (0,0,1), width (2), height (3), depth (0.5), #2, { uv (0,0); uv (1,0); uv (1,1); uv (0,1); }; }
 spin to face { 1 centre (0,0,2), axis (0,0,1), #2, { (0,0), uv (0,0); (1,0), uv (1,0); (0,1), uv (0,1); }; }
}
// the child has its materials first
mesh "c" : "tri" {
 materials { 1 "m", ambient (1,1,1), diffuse (1,1,1), specular (0,0,0), illum (0), opacity (1), fog (1), <single_sided>, <coplanar_not>, <sort_depth>; }
 transform { translation (0,0,0), rotation (0.0, (0,0,1)), scale (1,1,1) }
}
)";

// The sample with its first occurrence of from replaced by to.
std::string sampleWith(const std::string& from, const std::string& to)
{
    // Works on a copy, so the sample stays whole for the next case. Only the first match changes:
    // "fog (1)" means the one of the material "red".
    std::string text = sample;
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    // replace() throws for a position past the end. A text that is not found has already failed
    // the expectation, and the sample is returned unchanged.
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// Only a count of 1 takes the singular: finished(0, 1) gives "Finished: 0 errors, 1 warning." and
// a line break.
std::string finished(int errors, int warnings)
{
    return "Finished: " + std::to_string(errors) + (errors == 1 ? " error" : " errors") + ", " +
           std::to_string(warnings) + (warnings == 1 ? " warning." : " warnings.") + "\n";
}
} // namespace

TEST(TqmReader, ReadsEveryRecordOfTheSample)
{
    Read read = readText(sample);
    // Stops here on a failed read, since the rest needs the file, and shows the diagnostics that
    // explain it.
    ASSERT_EQ(read.result.status(), TqmReadResult::READ) << ::testing::PrintToString(read.diagnostics);
    EXPECT_EQ(read.result.errors(), 0u);
    EXPECT_EQ(read.result.warnings(), 0u);
    EXPECT_EQ(read.report, finished(0, 0));
    EXPECT_EQ(read.standardOutput, "");
    // Ownership moves out to the caller, after which the result's own file() is null.
    std::unique_ptr<TqmFile> pFile = read.result.takeFile();
    ASSERT_TRUE(pFile);
    EXPECT_EQ(read.result.file(), nullptr);

    EXPECT_EQ(pFile->header().copyright, "c");
    EXPECT_EQ(pFile->header().author, "a // b");
    // forward (-y) becomes -2, up (+z) becomes 3 and <right_handed> becomes 0.
    EXPECT_EQ(pFile->conventions(), MexAxisConventions(-2, 3, 0));
    ASSERT_EQ(pFile->meshes().size(), 2u);

    const TqmMesh& tri = pFile->meshes()[0].mesh();
    EXPECT_EQ(tri.name(), "tri");
    EXPECT_EQ(tri.parentName(), "");
    EXPECT_EQ(tri.transform().translation, MexVec3(1, 2, 3));
    EXPECT_EQ(tri.transform().scale, MexVec3(2, 2, 2));
    // A turn of 3.14159 about z has a half angle just short of a right angle, so z is almost 1 and
    // w about 1.3e-6. The tolerance of 1e-6 is tight enough that a w of exactly 0 would fail.
    EXPECT_NEAR(tri.transform().rotation.z(), 1.0f, 1e-6f);
    EXPECT_NEAR(tri.transform().rotation.w(), std::cos(3.14159 / 2), 1e-6);

    ASSERT_EQ(tri.materials().size(), 2u);
    const TqmMaterial& red = tri.materials()[0];
    EXPECT_EQ(red.name, "red");
    // A material without a texture entry has a null pointer here, so code using materials must
    // test it.
    EXPECT_EQ(red.pTexture, nullptr);
    EXPECT_FLOAT_EQ(red.diffuse.r, 1.0f);
    EXPECT_FLOAT_EQ(red.illumination, 0.5f);
    const TqmMaterial& rock = tri.materials()[1];
    ASSERT_NE(rock.pTexture, nullptr);
    EXPECT_EQ(rock.pTexture->fileName, "rock.tga");
    EXPECT_EQ(rock.pTexture->blend, 1);
    EXPECT_EQ(rock.pTexture->uMode, 0);
    EXPECT_EQ(rock.pTexture->vMode, 1);
    EXPECT_FLOAT_EQ(rock.ambient.g, 0.5f);
    EXPECT_FLOAT_EQ(rock.specular.r, 0.25f);
    EXPECT_FLOAT_EQ(rock.opacity, 0.5f);
    EXPECT_FLOAT_EQ(rock.fog, -2.5f);
    // Flags are stored as small numbers, with the priority written after <coplanar_inter_mesh> or
    // <sort_abs_alpha> in a field of its own. The alpha override is optional: <one_bit_alpha>
    // gives 2, and "red", which names none, gives 0.
    EXPECT_EQ(rock.flags.sided, 1);
    EXPECT_EQ(rock.flags.coplanar, 1);
    EXPECT_EQ(rock.flags.coplanarPriority, 2);
    EXPECT_EQ(rock.flags.sort, 2);
    EXPECT_EQ(rock.flags.sortPriority, 3);
    EXPECT_EQ(rock.flags.alphaOp, 1);
    EXPECT_EQ(rock.flags.textureAlphaOverride, 2);
    EXPECT_EQ(red.flags.textureAlphaOverride, 0);

    ASSERT_EQ(tri.normals().size(), 1u);
    // The file says (0,0,2); the reader brings normals to unit length.
    EXPECT_EQ(tri.normals()[0], MexVec3(0, 0, 1));
    ASSERT_EQ(tri.vertices().size(), 3u);
    EXPECT_EQ(tri.vertices()[1].position, MexPoint3d(1, 0, 0));
    // References are stored from 0, one less than written: #1 becomes 0 here, and the face's #3
    // becomes 2 below.
    EXPECT_EQ(tri.vertices()[1].normalIndex, 0);
    EXPECT_EQ(tri.vertices()[2].uv, MexPoint2d(0, 1));
    ASSERT_EQ(tri.faces().size(), 1u);
    EXPECT_EQ(tri.faces()[0].vertexIndex[2], 2);
    ASSERT_EQ(tri.faceGroups().size(), 1u);
    EXPECT_EQ(tri.faceGroups()[0].materialIndex, 0);
    EXPECT_EQ(tri.faceGroups()[0].faceIndices.size(), 1u);
    EXPECT_TRUE(tri.hasFaceGroupGeometry());

    // Asserted because the next line takes the first element.
    ASSERT_TRUE(tri.hasTTFs());
    const TqmTTF& ttf = tri.ttfs()[0];
    EXPECT_EQ(ttf.centre, MexPoint3d(0, 0, 1));
    EXPECT_FLOAT_EQ(ttf.width, 2.0f);
    EXPECT_FLOAT_EQ(ttf.height, 3.0f);
    EXPECT_FLOAT_EQ(ttf.depth, 0.5f);
    EXPECT_EQ(ttf.materialIndex, 1);
    ASSERT_EQ(ttf.uvs.size(), 4u);
    EXPECT_EQ(ttf.uvs[2], MexPoint2d(1, 1));

    ASSERT_TRUE(tri.hasSTFs());
    const TqmSTF& stf = tri.stfs()[0];
    EXPECT_EQ(stf.axis, MexVec3(0, 0, 1));
    ASSERT_EQ(stf.points.size(), 3u);
    // Points and texture coordinates are parallel lists: entry i of one belongs to entry i of the
    // other.
    EXPECT_EQ(stf.points[1], MexPoint2d(1, 0));
    EXPECT_EQ(stf.uvs[2], MexPoint2d(0, 1));

    const TqmMesh& child = pFile->meshes()[1].mesh();
    EXPECT_EQ(child.parentName(), "tri");
    EXPECT_EQ(child.materials().size(), 1u);
    // A rotation by 0.0 gives the same quaternion as the default constructor.
    EXPECT_EQ(child.transform().rotation, MexQuaternion());
    EXPECT_FALSE(child.hasFaceGroupGeometry());
    EXPECT_FALSE(child.hasTTFs());
    EXPECT_FALSE(child.hasSTFs());

    // Copies of a mesh handle are deep.
    TqmMeshHandle copy = pFile->meshes()[0];
    // Renaming the copy must leave the file's own mesh alone.
    copy.mesh().name() = "other";
    EXPECT_EQ(pFile->meshes()[0].mesh().name(), "tri");
}

// One file per diagnostic: what it counts, what it reports and how the read ends.
struct DiagnosticCase
{
    const char* name;
    std::string text;
    TqmReadResult::Status status;
    int errors;
    int warnings;
    std::vector<std::string> diagnostics;
    std::string standardOutput;
    // Whether the read ends with the "Finished" line; when false, the report must be empty.
    bool reported;
};

// Reads each text and compares the whole outcome, so an extra diagnostic fails a case just as a
// missing one does.
void checkCases(const std::vector<DiagnosticCase>& cases)
{
    for (const DiagnosticCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Read read = readText(c.text);
        EXPECT_EQ(read.result.status(), c.status);
        EXPECT_EQ(read.result.errors(), static_cast<std::uint32_t>(c.errors));
        EXPECT_EQ(read.result.warnings(), static_cast<std::uint32_t>(c.warnings));
        // The file is handed out only for status READ. Warnings do not change the status, so a
        // file with warnings is still returned.
        EXPECT_EQ(read.result.file() != nullptr, c.status == TqmReadResult::READ);
        EXPECT_EQ(read.diagnostics, c.diagnostics);
        EXPECT_EQ(read.standardOutput, c.standardOutput);
        EXPECT_EQ(read.report, c.reported ? finished(c.errors, c.warnings) : "");
    }
}

// Nearly every row makes one change to the sample, so the diagnostics listed are due to that
// change alone. Hints appear in the list after their error but are not counted.
TEST(TqmReader, DiagnosticCorpus)
{
    // Some rows give more than their change suggests. An id and a reference of 0 each raise an
    // error, so "id" counts two. Out-of-range values are clamped but still count as errors, while
    // the axis (0,0,5) is only a warning. Keywords are case-sensitive, and unknown words are
    // dropped before parsing, so "Illum" and "Mesh" cause no syntax error on top. A lone slash is
    // echoed to standard output without a diagnostic. A file without its file word gets no
    // "Finished" line, yet an empty one does.
    const std::vector<DiagnosticCase> cases = {
        {"version", sampleWith(".tqm 1.0", ".tqm 1.5"), TqmReadResult::READ_WITH_ERRORS, 1, 0,
         {"error: The TQM format verision is incorrect!",
          "hint: The number after the '.tqm' and the start fo the file should be 1.0"}, "", true},
        {"integer version", sampleWith(".tqm 1.0", ".tqm 1"), TqmReadResult::READ, 0, 0, {}, "", true},
        {"perpendicular", sampleWith("forward (-y), up (+z)", "forward (+x), up (-x)"),
         TqmReadResult::READ_WITH_ERRORS, 1, 0, {"error: Forward and up must be perpendicular!"}, "", true},
        {"handedness", sampleWith("<right_handed>", "<upright>"), TqmReadResult::READ_WITH_ERRORS, 1, 0,
         {"error: Invalid handed specification!", "hint: Valid enumerations are <right_handed> and <left_handed>."},
         "", true},
        {"blend", sampleWith("<blend_bilinear>", "<blend_cubic>"), TqmReadResult::READ_WITH_ERRORS, 1, 0,
         {"error: Invalid blend enumeration!",
          "hint: Valid enumerations are <blend_bilinear> and <blend_point_sample>."}, "", true},
        {"u addressing", sampleWith("<u_clamp>", "<v_clamp>"), TqmReadResult::READ_WITH_ERRORS, 1, 0,
         {"error: Invalid texture tesselation enumeration!",
          "hint: The valid enumerations are <u_tile>, <u_clamp> or <u_mirror>."}, "", true},
        {"v addressing", sampleWith("<v_mirror>", "<u_mirror>"), TqmReadResult::READ_WITH_ERRORS, 1, 0,
         {"error: Invalid texture tesselation enumeration!",
          "hint: The valid enumerations are <v_tile>, <v_clamp> or <v_mirror>."}, "", true},
        {"sided", sampleWith("<double_sided>", "<two_sided>"), TqmReadResult::READ_WITH_ERRORS, 1, 0,
         {"error: Invalid sided enumeration!", "hint: The valid enumerations are <single_sided> and <double_sided>."},
         "", true},
        {"coplanar needs priority", sampleWith("<coplanar_inter_mesh> 2", "<coplanar_inter_mesh>"),
         TqmReadResult::READ_WITH_ERRORS, 1, 0,
         {"error: The enumeration <coplanar_inter_mesh> needs a priority after it!"}, "", true},
        {"coplanar", sampleWith("<coplanar_not>", "<coplanar>"), TqmReadResult::READ_WITH_ERRORS, 1, 0,
         {"error: Invalid coplanar enumeration!", "hint: Valid enumeration is <coplanar_not>."}, "", true},
        {"coplanar priority not allowed", sampleWith("<coplanar_not>", "<coplanar_not> 1"),
         TqmReadResult::READ_WITH_ERRORS, 1, 0, {"error: Only <coplanar_inter_mesh> can have a priority!"}, "", true},
        {"coplanar with priority", sampleWith("<coplanar_inter_mesh> 2", "<coplanar> 2"),
         TqmReadResult::READ_WITH_ERRORS, 1, 0,
         {"error: Invalid coplanar enumeration!", "hint: Valid enumeration is <coplanar_inter_mesh>."}, "", true},
        {"sort needs priority", sampleWith("<sort_abs_alpha> 3", "<sort_intra_mesh_alpha>"),
         TqmReadResult::READ_WITH_ERRORS, 1, 0,
         {"error: <sort_intra_mesh_alpha> and <sort_abs_alpha> need priorities!"}, "", true},
        {"sort", sampleWith("<sort_depth>", "<sort_none>"), TqmReadResult::READ_WITH_ERRORS, 1, 0,
         {"error: Invalid sort enumeration!", "hint: Valid enumeration is <sort_depth>."}, "", true},
        {"sort priority not allowed", sampleWith("<sort_depth>", "<sort_depth> 4"), TqmReadResult::READ_WITH_ERRORS,
         1, 0, {"error: <sort_depth> does not have a priority!"}, "", true},
        {"sort with priority", sampleWith("<sort_abs_alpha> 3", "<sort_none> 3"), TqmReadResult::READ_WITH_ERRORS, 1,
         0,
         {"error: Invalid sort enumeration!",
          "hint: Valid enumerations are <sort_intra_mesh_alpha> and <sort_abs_alpha>."}, "", true},
        {"alpha operation", sampleWith("<additive_alpha>", "<subtractive_alpha>"), TqmReadResult::READ_WITH_ERRORS,
         1, 0,
         {"error: Invalid alpha blend enumeration!",
          "hint: The valid enumerations are <additive_alpha> and <blended_alpha>."}, "", true},
        {"alpha override", sampleWith("<one_bit_alpha>", "<two_bit_alpha>"), TqmReadResult::READ_WITH_ERRORS, 1, 0,
         {"error: Invalid texture alpha override enumeration!",
          "hint: The valid enumerations are <no_alpha>, <one_bit_alpha> and <multi_bit_alpha>."}, "", true},
        {"id", sampleWith(" facets { 1 #1", " facets { 0 #0"), TqmReadResult::READ_WITH_ERRORS, 2, 0,
         {"error: The id must be greater than zero!", "error: The id must be greater than zero!"}, "", true},
        {"clamped below", sampleWith("illum (0.5)", "illum (-0.5)"), TqmReadResult::READ_WITH_ERRORS, 1, 0,
         {"error: A clamped float literal must be within [0..1]! Setting to 0."}, "", true},
        {"clamped above", sampleWith("diffuse (1,1,1), specular (0,0,0), illum (0), opacity (1);",
                                     "diffuse (1,1.2,1), specular (0,0,0), illum (0), opacity (1);"),
         TqmReadResult::READ_WITH_ERRORS, 1, 0,
         {"error: A clamped float literal must be within [0..1]! Setting to 1."}, "", true},
        {"ttf uvs", sampleWith(" uv (0,1); };", " };"), TqmReadResult::READ_WITH_ERRORS, 1, 0,
         {"error: You need to specify exactly 4 uv coordinates for a TTF!"}, "", true},
        {"quaternion", sampleWith("rotation (3.14159, (0,0,1))", "rotation (1, (0,0,5))"), TqmReadResult::READ, 0,
         1, {"warning: Invalid quaternion found!"}, "", true},
        {"invalid identifier", sampleWith("<sort_depth>;", "<sort_depth> Illum; Mesh"),
         TqmReadResult::READ_WITH_ERRORS, 2, 0,
         {"error: Error: Invalid identifier \"Illum\" (line:6,token:50)!",
          "error: Error: Invalid identifier \"Mesh\" (line:6,token:52)!"},
         "Error: Invalid identifier \"Illum\" (line:6,token:50)!\n"
         "Error: Invalid identifier \"Mesh\" (line:6,token:52)!\n", true},
        {"invalid text", sampleWith("mesh \"tri\" {", "mesh \"tri\" *\r {"), TqmReadResult::READ, 0, 2,
         {"warning: Warning: Invalid text \"*\"! (line:3)", "warning: Warning: Invalid text \"\r\"! (line:3)"},
         "Warning: Invalid text \"*\"! (line:3)\nWarning: Invalid text \"\r\"! (line:3)\n", true},
        {"lone slash", sampleWith("// the child has its materials first", "/"), TqmReadResult::READ, 0, 0, {}, "/",
         true},
        {"syntax", sampleWith(" face groups { 1 #1, { #1; }; }\n", ""), TqmReadResult::READ_WITH_ERRORS, 1, 0,
         {"error: parse error, expecting `FACE'"}, "", true},
        {"missing file word", sampleWith(".tqm 1.0\n", ""), TqmReadResult::READ_WITH_ERRORS, 2, 0,
         {"error: parse error, expecting `MAGIC_NUMBER'",
          "error: Need '.tqm' followed by 1.0 at the start of the file!"}, "", false},
        {"empty", "", TqmReadResult::READ_WITH_ERRORS, 1, 0, {"error: parse error, expecting `MAGIC_NUMBER'"}, "",
         true},
    };
    checkCases(cases);
}

// Covers how the text is cut into tokens and which sections a mesh may have, and in what order,
// including input that looks wrong but is accepted.
TEST(TqmReader, ScannerAndGrammarEdgeCases)
{
    std::string crlf;
    // Each line feed becomes a carriage return and a line feed. The pair is a plain line end,
    // unlike the single carriage return in the corpus above, which draws a warning.
    for (char c : sample)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    // It refers to material #1 and needs no normals or vertices, so it also fits a mesh cut off
    // after its materials.
    const std::string spinOnly = " spin to face { 1 centre (0,0,2), axis (0,0,1), #1, { (0,0), uv (0,0); }; }\n";
    // Unusable characters and words are dropped and parsing goes on with the rest: "1e5" is read
    // as 1 with "e5" an invalid identifier, and ".5" as 5 with only a warning. The file word
    // counts only at the start of the line and in lower case. A // comment needs its line break;
    // on an unfinished last line the slashes are echoed and the words after them scanned.
    // Turn-to-face must come before spin-to-face, an empty parent name is allowed, and priorities
    // may be negative.
    const std::vector<DiagnosticCase> cases = {
        {"crlf line ends", crlf, TqmReadResult::READ, 0, 0, {}, "", true},
        {"indented file word", " " + sample, TqmReadResult::READ_WITH_ERRORS, 2, 1,
         {"warning: Warning: Invalid text \".\"! (line:1)", "error: Error: Invalid identifier \"tqm\" (line:1,token:0)!",
          "error: parse error, expecting `MAGIC_NUMBER'"},
         "Warning: Invalid text \".\"! (line:1)\nError: Invalid identifier \"tqm\" (line:1,token:0)!\n", true},
        {"upper-case file word", sampleWith(".tqm", ".TQM"), TqmReadResult::READ_WITH_ERRORS, 2, 1,
         {"warning: Warning: Invalid text \".\"! (line:1)", "error: Error: Invalid identifier \"TQM\" (line:1,token:0)!",
          "error: parse error, expecting `MAGIC_NUMBER'"},
         "Warning: Invalid text \".\"! (line:1)\nError: Invalid identifier \"TQM\" (line:1,token:0)!\n", true},
        // Two numbers without a sign between them: no invalid text, only the missing ')'.
        {"signed float after float", sampleWith("fog (1)", "fog (1.5-2.5)"), TqmReadResult::READ_WITH_ERRORS, 1, 0,
         {"error: parse error, expecting `')''"}, "", true},
        {"exponent", sampleWith("fog (1)", "fog (1e5)"), TqmReadResult::READ_WITH_ERRORS, 1, 0,
         {"error: Error: Invalid identifier \"e5\" (line:6,token:43)!"},
         "Error: Invalid identifier \"e5\" (line:6,token:43)!\n", true},
        {"leading point", sampleWith("fog (1)", "fog (.5)"), TqmReadResult::READ, 0, 1,
         {"warning: Warning: Invalid text \".\"! (line:6)"}, "Warning: Invalid text \".\"! (line:6)\n", true},
        {"comment on the last line without a line break", sample + "// end", TqmReadResult::READ_WITH_ERRORS, 1, 0,
         {"error: Error: Invalid identifier \"end\" (line:25,token:0)!"}, "//Error: Invalid identifier \"end\" (line:25,token:0)!\n",
         true},
        // The second quote opens a string that runs to the quote after "author (".
        {"string broken over a line", sampleWith("copyright (\"c\")", "copyright (\"c\nd\")"),
         TqmReadResult::READ_WITH_ERRORS, 4, 1,
         {"warning: Warning: Invalid text \"\"\"! (line:2)", "error: Error: Invalid identifier \"c\" (line:2,token:4)!",
          "error: Error: Invalid identifier \"d\" (line:3,token:0)!", "error: Error: Invalid identifier \"a\" (line:3,token:2)!",
          "error: parse error, expecting `')''"},
         "Warning: Invalid text \"\"\"! (line:2)\nError: Invalid identifier \"c\" (line:2,token:4)!\n"
         "Error: Invalid identifier \"d\" (line:3,token:0)!\nError: Invalid identifier \"a\" (line:3,token:2)!\n", true},
        {"colon with an empty parent", sampleWith("mesh \"tri\" {", "mesh \"tri\" : \"\" {"), TqmReadResult::READ,
         0, 0, {}, "", true},
        {"mesh without transform", sampleWith(" transform { translation (1,2,3), rotation (3.14159, (0,0,1)), scale (2,2,2) }\n", ""),
         TqmReadResult::READ_WITH_ERRORS, 1, 0, {"error: parse error, expecting `TRANSFORM'"}, "", true},
        {"spin to face only", sample.substr(0, sample.find(" normals")) + spinOnly + "}\n",
         TqmReadResult::READ, 0, 0, {}, "", true},
        {"spin before turn", sampleWith(" turn to face", spinOnly + " turn to face"), TqmReadResult::READ_WITH_ERRORS,
         1, 0, {"error: parse error, expecting `'}''"}, "", true},
        {"coplanar priority", sampleWith("<coplanar_not>, <sort_depth>;", "<coplanar_inter_mesh> -4, <sort_intra_mesh_alpha> 7;"),
         TqmReadResult::READ, 0, 0, {}, "", true},
    };
    checkCases(cases);
}

TEST(TqmReader, UnusableStreamAndReadsInTurn)
{
    // The file does not exist, so the stream is already in a failed state when the read begins.
    std::ifstream missing("absent.tqm", std::ios::binary);
    Read bad = readStream(missing);
    EXPECT_EQ(bad.result.status(), TqmReadResult::UNUSABLE_STREAM);
    // The bad stream counts as one error but produces no "Finished" line, as the report check
    // below shows.
    EXPECT_EQ(bad.result.errors(), 1u);
    EXPECT_EQ(bad.result.file(), nullptr);
    EXPECT_EQ(bad.diagnostics, std::vector<std::string>{"error: The input stream was bad!"});
    EXPECT_EQ(bad.report, "");

    // A failed read leaves nothing behind: the next file starts at line 1 with its file word.
    Read first = readText(sample + "bad");
    // The stray word after the last line makes this read fail at the end of the text, where
    // leftover line counts or errors would do the most harm to the next one.
    EXPECT_EQ(first.result.status(), TqmReadResult::READ_WITH_ERRORS);
    Read second = readText("x\n" + sample.substr(sample.find('\n') + 1));
    EXPECT_EQ(second.standardOutput, "Error: Invalid identifier \"x\" (line:1,token:0)!\n");
    Read third = readText(sample);
    EXPECT_EQ(third.result.status(), TqmReadResult::READ);
    EXPECT_EQ(third.result.errors(), 0u);

    // A token after the last mesh: the file is complete (and reported) before the error is seen.
    Read trailing = readText(sample + "}");
    EXPECT_EQ(trailing.result.status(), TqmReadResult::READ_WITH_ERRORS);
    // The complete file is withheld as well, because the later error changes the status.
    EXPECT_EQ(trailing.result.file(), nullptr);
    EXPECT_EQ(trailing.diagnostics, std::vector<std::string>{"error: parse error, expecting `end of input'"});
    // Two reports come from one read: the first when the file is complete, the second with the
    // error counted.
    EXPECT_EQ(trailing.report, finished(0, 0) + finished(1, 0));
}

TEST(TqmReader, ReadsTheDemoModels)
{
    for (const char* name : {"cube.tqm", "ground.tqm", "goblin.tqm", "shrine.tqm"})
    {
        SCOPED_TRACE(name);
        // Opened straight from the demo folder, not through readText(), so the files are read as
        // they are stored.
        std::ifstream in(testsupport::demoDir() / "models" / name, std::ios::binary);
        Read read = readStream(in);
        ASSERT_EQ(read.result.status(), TqmReadResult::READ) << ::testing::PrintToString(read.diagnostics);
        EXPECT_EQ(read.result.warnings(), 0u);
        // The reference points into read.result, so it must not be used after this turn of the
        // loop.
        const TqmFile& file = *read.result.file();
        // The shrine is written right-handed, the others left-handed.
        EXPECT_EQ(file.conventions(), MexAxisConventions(-2, 3, std::string(name) == "shrine.tqm" ? 0 : 1));
        // The cross product of each triangle's first two edges points along its normal, out of the model.
        for (const TqmMeshHandle& handle : file.meshes())
        {
            const TqmMesh& mesh = handle.mesh();
            ASSERT_TRUE(mesh.hasFaceGroupGeometry()) << mesh.name();
            for (const TqmFace& face : mesh.faces())
            {
                // The first corner serves as the common start of both edges, and its normal stands
                // for the triangle.
                const MexPoint3d& a = mesh.vertices()[face.vertexIndex[0]].position;
                const MexPoint3d& b = mesh.vertices()[face.vertexIndex[1]].position;
                const MexPoint3d& c = mesh.vertices()[face.vertexIndex[2]].position;
                MexVec3 cross;
                // For the sample's triangle the edges are (1,0,0) and (0,1,0), with a cross
                // product of (0,0,1), the same way as its normal.
                MexVec3::crossProduct(MexVec3(b.x() - a.x(), b.y() - a.y(), b.z() - a.z()),
                                      MexVec3(c.x() - a.x(), c.y() - a.y(), c.z() - a.z()), cross);
                const MexVec3& normal = mesh.normals()[mesh.vertices()[face.vertexIndex[0]].normalIndex];
                // Strictly greater than zero: a triangle without area has a zero cross product and
                // fails too, as does one with its corners in reverse order.
                EXPECT_GT(cross.dotProduct(normal), 0.0f) << mesh.name();
            }
        }
    }

    std::ifstream in(testsupport::demoDir() / "models" / "goblin.tqm", std::ios::binary);
    Read goblin = readStream(in);
    // Each entry is written as name<parent, so the root reads "torso<". The comparison also fixes
    // the order of the meshes, in which a parent stands before its children.
    std::vector<std::string> parts;
    for (const TqmMeshHandle& handle : goblin.result.file()->meshes())
        parts.push_back(std::string(handle.mesh().name().c_str()) + "<" + handle.mesh().parentName().c_str());
    EXPECT_EQ(parts, (std::vector<std::string>{"torso<", "head<torso", "arm_left<torso", "arm_right<torso",
                                               "leg_left<torso", "leg_right<torso", "eyes<head"}));
}

// The generated tables come from the grammar as written: the token set is the format's own.
TEST(TqmReader, GrammarTranscription)
{
    // The report is the text the parser generator writes about the grammar; its path comes from
    // the build as a macro.
    const std::string report = testsupport::readFile(VL2_TQM_GRAMMAR_REPORT);
    ASSERT_FALSE(report.empty());
    // The leading line break makes the search match a heading at the start of a line and not the
    // word inside other text.
    const std::size_t terminals = report.find("\nTerminals");
    const std::size_t nonterminals = report.find("\nNonterminals");
    ASSERT_NE(terminals, std::string::npos);
    ASSERT_NE(nonterminals, std::string::npos);
    // Cuts out the part between the two headings, so nonterminals are not counted as tokens.
    std::istringstream lines(report.substr(terminals, nonterminals - terminals));
    int tokens = 0;
    // A token's entry is indented by exactly four spaces. Lines indented further continue the
    // entry above and are skipped.
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("    ", 0) == 0 && line.size() > 4 && line[4] != ' ')
            ++tokens;
    // The listed tokens and the invalid-token symbol: the file word, the four literal kinds, the
    // enumeration and axis kinds, 33 keywords, 8 punctuation characters, end of input and error.
    EXPECT_EQ(tokens + 1, 50);
    // Counts the state headings by searching on from one character past the last match. The number
    // is recorded with the test's results and not compared, so a change in it fails nothing.
    int states = 0;
    for (std::size_t at = report.find("\nState "); at != std::string::npos; at = report.find("\nState ", at + 1))
        ++states;
    RecordProperty("states", states);
}
