#pragma once

// Line-by-line tokeniser of every text data file.
//
// A reader that honours the packed archive opens the stream itself (sysOpenDataFile) and hands
// it to the stream constructor; the file name constructor reads from disk. Included files are
// read through the archive whenever it is in use. The current progress reporter hears
// "Tokenising " and the path when reading starts, how far it has come, and
// "Finished Tokenising " and the path at the end.
//
// A reader's loop: while `finished` is false, look at `tokens` of the current line, act on
// them, call `parseNextLine`. Only lines that hold at least one token are handed out.
// - "//" ends a line's tokens; "/*" ... "*/" comments nest and may span lines (the text after
//   one joins the line that held its start).
// - Tokens are split at whitespace (space, tab, newline) and at separator characters; a
//   separator ends a token and belongs to none, two separators with only whitespace between
//   them give an empty token. Special tokens always stand alone, wherever they occur.
// - Case mode 1 lower-cases every token, 2 upper-cases it.
// - A line whose first token is "#include" reads the file named by its second token, less
//   the token's first and last character ("x.txt" or <x.txt>), and comes back afterwards.
//   Names are taken relative to the data root; absolute names, names with "..", a file that
//   is already being read, nesting deeper than `maxIncludeDepth` and a name that gives no
//   readable file (none, a folder) are refused with a message naming the file and line; the
//   including file goes on.
// - Carriage returns are dropped as they are read: files with CR LF line ends give the same
//   lines and tokens as files with LF.
// A stream given by the caller is never closed; it must outlive the tokeniser.

#include "containers/string.hpp"
#include "containers/vector.hpp"
#include "system/pathname.hpp"

#include <iosfwd>

class UtlLineTokeniserImpl;

class UtlLineTokeniser
{
public:
    using Tokens = ctl_vector<string>;

    enum CaseMode : int
    {
        NO_CASE_CONVERSION = 0,
        CONVERT_TO_LOWER_CASE = 1,
        CONVERT_TO_UPPER_CASE = 2
    };

    static constexpr int maxIncludeDepth = 64;

    // Reads the caller's stream; the name is the file's for messages.
    UtlLineTokeniser(std::istream& stream, const SysPathName& fileName, CaseMode caseMode = NO_CASE_CONVERSION);
    UtlLineTokeniser(std::istream& stream, const SysPathName& fileName, const string& separators,
                     CaseMode caseMode = NO_CASE_CONVERSION);
    // Opens the named file from disk (never from the packed archive).
    explicit UtlLineTokeniser(const SysPathName& fileName, CaseMode caseMode = NO_CASE_CONVERSION);
    UtlLineTokeniser(const SysPathName& fileName, const string& separators, CaseMode caseMode = NO_CASE_CONVERSION);
    ~UtlLineTokeniser();

    UtlLineTokeniser(const UtlLineTokeniser&) = delete;
    UtlLineTokeniser& operator=(const UtlLineTokeniser&) = delete;

    // Makes the next line with tokens current, entering and leaving included files.
    void parseNextLine();
    // Further names of `parseNextLine`; their arguments change nothing.
    void skipLine(int, int);
    void skipExpectedLine(const string& expected);
    void nextLine(int count = 1);

    bool finished() const;
    // The same vector for the tokeniser's whole life; its contents change at every advance.
    const Tokens& tokens() const;
    // Block comments removed, "//" comments kept, the line end included.
    const string& currentLine() const;

    int lineNumber() const;
    void setLineNumber(int lineNumber);

    // The next advance splits the current line again instead of reading a new one.
    void repeatCurrentLine();

    // The file being read: an included file's name while inside one.
    SysPathName fileName() const;

    // Take effect at the next split of a line.
    void addSeparator(char c);
    void removeSeparator(char c);
    void removeWhitespaceCharacter(char c);
    void addSpecialToken(const string& token);
    void removeSpecialToken(const string& token);

    friend std::ostream& operator<<(std::ostream& out, const UtlLineTokeniser& tokeniser);

private:
    UtlLineTokeniserImpl* pImpl_;
};
