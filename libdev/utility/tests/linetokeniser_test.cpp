/*
 * Checks how a line tokeniser splits text into tokens, drops comments, counts lines, follows
 * #include and reports progress. The tokeniser reads up to its first line with tokens while it is
 * being constructed, so a test looks at tokens() first and calls parseNextLine() afterwards, until
 * finished() is true. Helpers copy the tokens into strings or bracketed text for comparison. Some
 * tests read a string stream; the fixture tests write files first and read them by name or through
 * a stream. The archive switch and the current progress reporter are shared state that outlasts a
 * tokeniser.
 */
#include "utility/linetokeniser.hpp"

#include "base/progressreporter.hpp"
#include "system/datafile.hpp"
#include "system/metafile.hpp"
#include "testsupport/testfolder.hpp"
#include "tools/metapack/archivewriter.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using Lines = std::vector<std::vector<std::string>>;

// The copies own their characters, so a line stays usable after the tokeniser moves on or is
// destroyed.
std::vector<std::string> asStrings(const UtlLineTokeniser::Tokens& tokens)
{
    return std::vector<std::string>(tokens.begin(), tokens.end());
}

// Every line with tokens, in order.
Lines readAll(UtlLineTokeniser& tokeniser)
{
    Lines lines;
    while (!tokeniser.finished())
    {
        lines.push_back(asStrings(tokeniser.tokens()));
        tokeniser.parseNextLine();
    }
    return lines;
}

Lines tokenise(const std::string& text, UtlLineTokeniser::CaseMode mode = UtlLineTokeniser::NO_CASE_CONVERSION)
{
    std::istringstream in(text);
    UtlLineTokeniser tokeniser(in, "test.txt", mode);
    return readAll(tokeniser);
}

// Brackets make empty tokens visible: "a", "" and "b" give "[a] [] [b]", while a line without
// tokens gives an empty string.
std::string bracketed(const std::vector<std::string>& tokens)
{
    std::string text;
    for (const std::string& token : tokens)
        text += (text.empty() ? "[" : " [") + token + "]";
    return text;
}

struct TokenCase
{
    const char* line;
    // Handed to the constructor: these characters split tokens and are dropped themselves, unlike
    // special tokens, which are kept.
    const char* separators;
    bool standardSpecials; // "(", ")", ","
    const char* expected;
};
} // namespace

TEST(UtlLineTokeniserTest, TokenTable)
{
    const TokenCase cases[] = {
        {"a/*x*/b", "", false, "[ab]"},
        {"a /* x */ b", "", false, "[a] [b]"},
        {"/* a /* b */ c */ d", "", false, "[d]"},
        {"x//y", "", false, "[x]"},
        {"(1.2,3.4)", "", true, "[(] [1.2] [,] [3.4] [)]"},
        {"f(x)", "", true, "[f] [(] [x] [)]"},
        {"name \"\"", "\"", false, "[name] []"},
        {"\"a b\"", "\"", false, "[a] [b]"},
        {"\"a\" \"b\"", "\"", false, "[a] [] [b]"},
        {"a,,b", ",", false, "[a] [] [b]"},
        {"a, ,b", ",", false, "[a] [] [b]"},
        {"a ,b", ",", false, "[a] [b]"},
        {"a/**/b", "", false, "[ab]"},
        {"a/*/ still inside */b", "", false, "[ab]"},
        {"tail(", "", true, "[tail] [(]"},
        {"\xff" "a\xff", "", false, "[\xff" "a\xff]"},
    };
    for (const TokenCase& c : cases)
    {
        std::istringstream in(c.line);
        UtlLineTokeniser tokeniser(in, "table.txt", c.separators);
        if (c.standardSpecials)
        {
            // The constructor has already split the line without these tokens. Repeating the line
            // makes the next parse split the same text again, now with "(", ")" and "," standing
            // alone.
            tokeniser.addSpecialToken("(");
            tokeniser.addSpecialToken(")");
            tokeniser.addSpecialToken(",");
            tokeniser.repeatCurrentLine();
            tokeniser.parseNextLine();
        }
        ASSERT_FALSE(tokeniser.finished()) << c.line;
        EXPECT_EQ(bracketed(asStrings(tokeniser.tokens())), c.expected) << "line: " << c.line;
        tokeniser.parseNextLine();
        EXPECT_TRUE(tokeniser.finished()) << c.line;
        EXPECT_TRUE(tokeniser.tokens().empty());
    }
}

TEST(UtlLineTokeniserTest, EmptyAndCommentOnlyFilesFinishAtOnce)
{
    // Lines without tokens are skipped during construction, so nothing is left to show. A block
    // comment that is never closed swallows the text to its end.
    for (const char* text : {"", "\n\n  \t\n", "// only\n/* block\n spanning */\n", "/* never closed\n a b c"})
    {
        std::istringstream in(text);
        UtlLineTokeniser tokeniser(in, "empty.txt");
        EXPECT_TRUE(tokeniser.finished()) << text;
        EXPECT_TRUE(tokeniser.tokens().empty());
    }
}

TEST(UtlLineTokeniserTest, LinesLineNumbersAndCurrentLine)
{
    std::istringstream in("\nalpha /* one\ntwo */ beta // note\n\ngamma");
    UtlLineTokeniser tokeniser(in, "lines.txt");
    EXPECT_EQ(bracketed(asStrings(tokeniser.tokens())), "[alpha] [beta]");
    EXPECT_EQ(tokeniser.lineNumber(), 2);
    // The current line has lost its block comment, leaving the spaces from both sides, but keeps
    // the "//" comment and the newline.
    EXPECT_EQ(std::string(tokeniser.currentLine()), "alpha  beta // note\n");
    tokeniser.parseNextLine();
    // The comment's newline is not counted: the count runs one behind the physical line.
    EXPECT_EQ(tokeniser.lineNumber(), 4);
    EXPECT_EQ(std::string(tokeniser.currentLine()), "gamma");
    tokeniser.parseNextLine();
    EXPECT_TRUE(tokeniser.finished());
    // Parsing past the end is allowed and changes nothing.
    tokeniser.parseNextLine();
    EXPECT_TRUE(tokeniser.finished());
}

TEST(UtlLineTokeniserTest, CrLfGivesTheSameTokensAsLf)
{
    const std::string lf = "Sound boom {\n  file \"boom.wav\"  // x\n /* a\n b */ volume 0.5\n}\n";
    std::string crlf;
    // Every LF becomes CR LF, including the one inside the block comment, so line ends are tested
    // within comments as well.
    for (char c : lf)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(tokenise(crlf), tokenise(lf));
    // The comparison above already fails on a stray CR; this loop names the token that carries it.
    for (const auto& line : tokenise(crlf))
        for (const auto& token : line)
            EXPECT_EQ(token.find('\r'), std::string::npos) << token;
}

TEST(UtlLineTokeniserTest, CaseModes)
{
    // The parentheses around Lines{...} keep the preprocessor from taking the commas inside the
    // braces as macro argument separators.
    EXPECT_EQ(tokenise("Mixed CASE", UtlLineTokeniser::CONVERT_TO_LOWER_CASE), (Lines{{"mixed", "case"}}));
    EXPECT_EQ(tokenise("Mixed CASE", UtlLineTokeniser::CONVERT_TO_UPPER_CASE), (Lines{{"MIXED", "CASE"}}));
    EXPECT_EQ(tokenise("Mixed CASE"), (Lines{{"Mixed", "CASE"}}));
}

TEST(UtlLineTokeniserTest, RepeatSplitsAgainWithoutReading)
{
    std::istringstream in("a,b\nnext\n");
    UtlLineTokeniser tokeniser(in, "repeat.txt");
    EXPECT_EQ(bracketed(asStrings(tokeniser.tokens())), "[a,b]");
    // A new separator does not touch tokens already split. It shows only after repeatCurrentLine()
    // has made the next parse reuse the line.
    tokeniser.addSeparator(',');
    tokeniser.repeatCurrentLine();
    tokeniser.parseNextLine();
    EXPECT_EQ(bracketed(asStrings(tokeniser.tokens())), "[a] [b]");
    // The comma changes its role from a separator, which is dropped, to a special token, which
    // appears in the result.
    tokeniser.removeSeparator(',');
    tokeniser.addSpecialToken(",");
    tokeniser.repeatCurrentLine();
    tokeniser.parseNextLine();
    EXPECT_EQ(bracketed(asStrings(tokeniser.tokens())), "[a] [,] [b]");
    tokeniser.removeSpecialToken(",");
    // No repeat this time, so the parse reads on. With newline no longer whitespace, it stays
    // attached to the last word.
    tokeniser.removeWhitespaceCharacter('\n');
    tokeniser.parseNextLine();
    EXPECT_EQ(bracketed(asStrings(tokeniser.tokens())), "[next\n]");
}

// Data files on disk: the packed archive is off, as it is for every reader test.
class UtlLineTokeniserIncludeTest : public ::testing::Test
{
protected:
    // The switch is static and the archive test leaves it on, so it is set again before each test.
    void SetUp() override { SysMetaFile::setUseMetaFile(false); }
    void write(const std::string& name, const std::string& text) { testsupport::writeFile(name, text); }
};

TEST_F(UtlLineTokeniserIncludeTest, IncludesNestAndComeBack)
{
    write("inner.txt", "inner 1\n\ninner 2\n");
    write("middle.txt", "middle\n#include <inner.txt>\nmiddle end\n");
    write("main.txt", "first\n#include \"middle.txt\"\nlast\n");
    UtlLineTokeniser tokeniser("main.txt");
    std::vector<std::string> seen;
    while (!tokeniser.finished())
    {
        seen.push_back(std::string(tokeniser.fileName().pathname()) + ":" + std::to_string(tokeniser.lineNumber()) + ":" +
                       bracketed(asStrings(tokeniser.tokens())));
        tokeniser.parseNextLine();
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"main.txt:1:[first]", "middle.txt:1:[middle]",
                                              "inner.txt:1:[inner] [1]", "inner.txt:3:[inner] [2]",
                                              "middle.txt:3:[middle] [end]", "main.txt:3:[last]"}));
}

TEST_F(UtlLineTokeniserIncludeTest, IncludeKeywordFollowsTheCaseMode)
{
    write("inc.txt", "included\n");
    write("caps.txt", "#INCLUDE \"inc.txt\"\nafter\n");
    // The keyword is recognised after case conversion: lower case turns "#INCLUDE" into
    // "#include", which is followed. readAll() needs an lvalue, and dereferencing the temporary
    // pointer gives one that lives until the statement ends.
    EXPECT_EQ(readAll(*std::make_unique<UtlLineTokeniser>("caps.txt", UtlLineTokeniser::CONVERT_TO_LOWER_CASE)),
              (Lines{{"included"}, {"after"}}));
    // Without conversion the upper-case word is no keyword, so the line comes through as ordinary
    // tokens, quotes included.
    EXPECT_EQ(readAll(*std::make_unique<UtlLineTokeniser>("caps.txt")), (Lines{{"#INCLUDE", "\"inc.txt\""}, {"after"}}));
    write("lower.txt", "#include \"inc.txt\"\n");
    // Upper-case conversion spoils even a correctly written keyword, so in this mode no include is
    // followed here.
    EXPECT_EQ(readAll(*std::make_unique<UtlLineTokeniser>("lower.txt", UtlLineTokeniser::CONVERT_TO_UPPER_CASE)),
              (Lines{{"#INCLUDE", "\"INC.TXT\""}}));
}

TEST_F(UtlLineTokeniserIncludeTest, MissingIncludeReadsAsEmpty)
{
    write("main.txt", "a\n#include \"absent.txt\"\nb\n");
    UtlLineTokeniser tokeniser("main.txt");
    EXPECT_EQ(readAll(tokeniser), (Lines{{"a"}, {"b"}}));
}

TEST_F(UtlLineTokeniserIncludeTest, CyclesEscapesAndBadNamesAreRefused)
{
    write("self.txt", "s\n#include \"self.txt\"\nt\n");
    write("ping.txt", "ping\n#include \"pong.txt\"\n");
    write("pong.txt", "pong\n#include \"ping.txt\"\n");
    // The file really exists outside the folder, so the refusal must come from the name and not
    // from a failed open.
    write("../outside.txt", "secret\n");
    // Four bad includes in a row: parent folder, absolute path, no name, empty name. None may
    // yield a line, which leaves only "end".
    write("escape.txt", "#include \"../outside.txt\"\n#include \"/etc/passwd\"\n#include\n#include \"\"\nend\n");
    write("alias.txt", "a\n#include \"./alias.txt\"\n#include \"././alias.txt\"\nb\n");
    // A NUL ends the name where the file is opened: this would be nul.txt again, under another name.
    write("nul.txt", std::string("n\n#include \"nul.txt\0x\"\nm\n", 25));
    // The nul.txt message starts at the closing quote, so the check does not depend on how the
    // control character is printed.
    struct Case
    {
        const char* file;
        Lines expected;
        const char* message;
    } cases[] = {
        {"self.txt", {{"s"}, {"t"}}, "self.txt(2): #include \"self.txt\" refused: the file is already being read"},
        {"ping.txt", {{"ping"}, {"pong"}}, "pong.txt(2): #include \"ping.txt\" refused: the file is already being read"},
        {"escape.txt", {{"end"}}, "escape.txt(1): #include \"../outside.txt\" refused: the name must stay inside"},
        // Other spellings of a name being read are that name: a file cannot include itself through them.
        {"alias.txt", {{"a"}, {"b"}}, "alias.txt(3): #include \"././alias.txt\" refused: the file is already being read"},
        {"nul.txt", {{"n"}, {"m"}}, "\" refused: the name holds a control character"},
    };
    for (const Case& c : cases)
    {
        // Capture starts before construction, because the constructor already follows an include
        // on the first line and may report it.
        testing::internal::CaptureStderr();
        UtlLineTokeniser tokeniser(c.file);
        EXPECT_EQ(readAll(tokeniser), c.expected) << c.file;
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
    }
}

TEST_F(UtlLineTokeniserIncludeTest, RunawayDepthIsRefused)
{
    // The extra files matter: the include one level too deep names a file that exists, so only the
    // depth limit can stop it.
    const int files = UtlLineTokeniser::maxIncludeDepth + 5;
    for (int i = 0; i < files; ++i)
        write("deep" + std::to_string(i) + ".txt",
              "level" + std::to_string(i) + "\n#include \"deep" + std::to_string(i + 1) + ".txt\"\n");
    testing::internal::CaptureStderr();
    UtlLineTokeniser tokeniser("deep0.txt");
    const Lines lines = readAll(tokeniser);
    const std::string errors = testing::internal::GetCapturedStderr();
    // One line from deep0.txt, which is no include itself, plus one for each permitted level.
    EXPECT_EQ(lines.size(), static_cast<std::size_t>(UtlLineTokeniser::maxIncludeDepth + 1));
    EXPECT_NE(errors.find("refused: includes nested too deeply"), std::string::npos) << errors;
}

TEST_F(UtlLineTokeniserIncludeTest, DestroyInsideIncludeLeavesCallersStreamOpen)
{
    write("inc.txt", "in1\nin2\n");
    std::istringstream in("#include \"inc.txt\"\nafter\n");
    {
        UtlLineTokeniser tokeniser(in, "caller.txt");
        // The first line is an include, so construction alone has entered inc.txt; the tokeniser
        // is then destroyed with that file still unfinished.
        EXPECT_EQ(std::string(tokeniser.fileName().pathname()), "inc.txt");
    }
    // The caller's stream must still be readable and stand just after the include line, so the
    // tokeniser may not read ahead.
    std::string rest;
    std::getline(in, rest);
    EXPECT_EQ(rest, "after");
}

TEST_F(UtlLineTokeniserIncludeTest, FileNamesIgnoreCaseAndSeparators)
{
    write("Data/Sounds/Inner.TXT", "inner\n");
    // The included name starts from the same root as the main file's name, not from the folder of
    // the including file.
    write("Data/Main.txt", "#include \"DATA\\SOUNDS\\inner.txt\"\nouter\n");
    UtlLineTokeniser tokeniser(SysPathName("data/main.txt"));
    EXPECT_EQ(readAll(tokeniser), (Lines{{"inner"}, {"outer"}}));
}

TEST_F(UtlLineTokeniserIncludeTest, IncludesReadThroughTheArchiveWhenItIsOn)
{
    // The archive holds both files with CR LF line ends; the disk holds other texts.
    const std::vector<MetaPackEntry> entries = {{"data\\main.txt", "first\r\n#include \"data/part.txt\"\r\nlast\r\n"},
                                                {"data\\part.txt", "from archive\r\n"}};
    write("game.met", metaPackBytes(entries, 1));
    // Were the include to bypass the archive, this text would show up in the result.
    write("data/part.txt", "from disk\n");
    SysMetaFile::setMetaFileName(SysPathName("game.met"));
    SysMetaFile::setScrambleMode(1);
    SysMetaFile::setUseMetaFile(true);

    const SysPathName main("data\\main.txt");
    // The tokeniser works on this stream without owning it, so the stream is declared first and
    // destroyed last.
    std::unique_ptr<std::istream> pStream = sysOpenDataFile(main);
    UtlLineTokeniser tokeniser(*pStream, main);
    EXPECT_EQ(readAll(tokeniser), (Lines{{"first"}, {"from", "archive"}, {"last"}}));
}

namespace
{
// Records what the tokeniser tells the current progress reporter.
class RecordingReporter : public BaseProgressReporter
{
public:
    void information(const char* pText, int level) override { texts.push_back(std::to_string(level) + " " + pText); }
    std::vector<std::string> texts;
    std::vector<float> positions;

protected:
    // The return value is the step to the next report: after a report at 0.01 the next is due at
    // 0.26.
    float doReport(float position) override
    {
        positions.push_back(position);
        return 0.25f; // a quarter of the work between reports
    }
    void doRefresh() override {}
};
} // namespace

TEST_F(UtlLineTokeniserIncludeTest, ProgressReachesTheCurrentReporter)
{
    std::string text;
    // The remainder keeps the number to one digit; with i itself, lines from 10 on would be longer
    // and the sums below would fail.
    for (int i = 0; i < 100; ++i)
        text += "line " + std::to_string(i % 10) + "\n"; // 7 characters a line
    write("progress.txt", text);
    RecordingReporter reporter;
    setCurrentProgressReporter(&reporter);
    {
        UtlLineTokeniser tokeniser(SysPathName("progress.txt"));
        EXPECT_EQ(readAll(tokeniser).size(), 100u);
    }
    // The reporter is a local object, so it must be deregistered before it goes out of scope.
    clearCurrentProgressReporter();
    EXPECT_EQ(reporter.texts, (std::vector<std::string>{"3 Tokenising progress.txt", "4 Finished Tokenising progress.txt"}));
    // Reports after the first line, then every quarter of the 700 characters.
    ASSERT_GE(reporter.positions.size(), 4u);
    // Steps of 0.25 from 0.01 give 0.01, 0.26, 0.51 and 0.76. The bounds leave room for extra
    // reports near the end, and 0.76 still lies within 0.26 of 1.
    EXPECT_LE(reporter.positions.size(), 6u);
    EXPECT_NEAR(reporter.positions.front(), 7.0f / 700.0f, 1e-6f);
    EXPECT_NEAR(reporter.positions.back(), 1.0f, 0.26f);
}

// The fuzzing reproducers: an include naming a folder is the include error with file and line,
// and the including file goes on, whichever way the main file was opened.
TEST_F(UtlLineTokeniserIncludeTest, IncludeOfAFolderIsRefusedWithFileAndLine)
{
    // The name "data" now exists but is a folder, so a mere existence check would accept it.
    std::filesystem::create_directory("data");
    const std::filesystem::path fixtures = testsupport::sourceDir() / "libdev/utility/tests/fixtures";
    struct Case
    {
        const char* fixture;
        const char* message;
    } cases[] = {
        {"include-folder.txt", "include-folder.txt(1): #include \"data\" refused: no readable file of that name"},
        {"include-dot.txt", "include-dot.txt(1): #include \".\" refused: no readable file of that name"},
    };
    for (const Case& c : cases)
    {
        const std::string text = testsupport::readFile(fixtures / c.fixture);
        // An unreadable fixture would otherwise leave only "after" in the file and satisfy the
        // token check without testing any include.
        ASSERT_FALSE(text.empty()) << c.fixture;
        write(c.fixture, text + "after\n");
        // By path the tokeniser opens the main file itself; otherwise it reads a stream opened by
        // the caller.
        for (bool byPath : {true, false})
        {
            testing::internal::CaptureStderr();
            Lines lines;
            if (byPath)
                lines = readAll(*std::make_unique<UtlLineTokeniser>(SysPathName(c.fixture)));
            else
            {
                const std::unique_ptr<std::istream> pIn = sysOpenDataFile(SysPathName(c.fixture));
                lines = readAll(*std::make_unique<UtlLineTokeniser>(*pIn, SysPathName(c.fixture)));
            }
            const std::string errors = testing::internal::GetCapturedStderr();
            EXPECT_EQ(lines, (Lines{{"after"}})) << c.fixture;
            EXPECT_NE(errors.find(c.message), std::string::npos) << errors;
        }
    }
    // A folder as the main file reads as empty, without a message.
    testing::internal::CaptureStderr();
    UtlLineTokeniser tokeniser(SysPathName("data"));
    EXPECT_TRUE(tokeniser.finished());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}
