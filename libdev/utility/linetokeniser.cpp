/*
 * Turns a character stream into lines of tokens and follows #include lines into other files.
 * Characters come through get(), readLine() gathers them without block comments, splitLine() cuts
 * the text into tokens, and parseNextLine() repeats this until a line has tokens or the outermost
 * stream ends. Open includes form a stack whose records restore the including file's name, stream
 * and line number. Splitting relies on a table of character classes, rebuilt whenever the
 * whitespace, separator or special token sets change. The constructors already read the first
 * line, so a reader looks at the tokens before it first advances.
 */
#include "utility/linetokeniser.hpp"

#include "base/progressreporter.hpp"
#include "system/datafile.hpp"
#include "utility/textutilities.hpp"

#include <algorithm>
#include <array>
#include <iostream>
#include <istream>
#include <memory>

namespace
{
constexpr int endOfInput = std::char_traits<char>::eof();

// One open include: what to restore when the included file ends.
struct UtlIncludeRecord
{
    SysPathName fileName;
    // The including file's stream. In the lowest record this is the main stream, which the include
    // handling must not delete.
    std::istream* pStream;
    int lineNumber;
};

// The data root confines included names: relative, and never climbing out through "..".
bool isConfinedName(const string& name)
{
    // A colon in second place marks a drive name such as C:x, which would leave the data root
    // without a leading slash.
    if (name.empty() || name[0] == '/' || name[0] == '\\' || (name.size() > 1 && name[1] == ':'))
        return false;
    std::size_t start = 0;
    // Running while start equals the size also examines the component after a trailing separator;
    // start then becomes size + 1 and the loop ends.
    while (start <= name.size())
    {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == string::npos)
            end = name.size();
        // Only a component of exactly two dots is refused: a/../b fails at its second component,
        // while a..b/c passes.
        if (end - start == 2 && name[start] == '.' && name[start + 1] == '.')
            return false;
        start = end + 1;
    }
    return true;
}

// The name with its "." and empty components dropped: "./a.txt" and "data//b.txt" name the files
// "a.txt" and "data/b.txt", and are the same names when a file is already being read.
string normalName(const string& name)
{
    // Both kinds of slash come out as '/', so data\.\b.txt gives data/b.txt.
    string normal;
    std::size_t start = 0;
    while (start <= name.size())
    {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == string::npos)
            end = name.size();
        const std::string_view component(name.data() + start, end - start);
        if (!component.empty() && component != ".")
        {
            if (!normal.empty())
                normal += '/';
            normal.append(component.data(), component.size());
        }
        start = end + 1;
    }
    // "." itself stays: a folder, which is no readable file.
    return normal.empty() ? name : normal;
}

// A control character (a NUL above all, which would end the name where the file is opened) makes
// the name another file's than the one compared.
bool holdsControlCharacter(const string& name)
{
    // Without the cast, bytes from 0x80 up would be negative where char is signed and would count
    // as control characters.
    return std::any_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
}

} // namespace

class UtlLineTokeniserImpl
{
public:
    UtlLineTokeniserImpl(std::istream* pStream, const SysPathName& fileName, const string& separators, int caseMode);
    ~UtlLineTokeniserImpl();

    void start();
    void parseNextLine();
    void readLine();
    void splitLine();
    void openInclude();
    void closeInclude();
    void refuseInclude(std::string_view name, const char* reason);
    void rebuildClasses();
    void reportProgress();

    // One character of the current stream; carriage returns never reach the line.
    int get()
    {
        std::streambuf* pBuffer = pCurrentBuffer_;
        for (;;)
        {
            // Reading goes straight to the buffer and past the stream's state flags, so the end of
            // input shows only in the value returned here.
            const int c = pBuffer ? pBuffer->sbumpc() : endOfInput;
            if (c == endOfInput)
                return c;
            // Only the main stream counts, because fileSize_ is its size alone. Carriage returns
            // are counted before they are dropped, since they are part of that size.
            if (pCurrentStream_ == pMainStream_)
                ++charactersRead_;
            if (c != '\r')
                return c;
        }
    }
    int peek() { return pCurrentBuffer_ ? pCurrentBuffer_->sgetc() : endOfInput; }
    void setCurrentStream(std::istream* pStream)
    {
        pCurrentStream_ = pStream;
        // A missing or failed stream leaves no buffer, and get() then answers end of input at
        // once: such a file reads like an empty one.
        pCurrentBuffer_ = (pStream && !pStream->fail()) ? pStream->rdbuf() : nullptr;
    }

    std::istream* pMainStream_ = nullptr;
    std::istream* pCurrentStream_ = nullptr;
    std::streambuf* pCurrentBuffer_ = nullptr;
    double fileSize_ = 0;
    double charactersRead_ = 0;
    // The value charactersRead_ has to reach before the reporter is called again.
    double nextReport_ = 0;
    SysPathName fileName_;
    bool finished_ = false;
    string currentLine_;
    UtlLineTokeniser::Tokens tokens_;
    int lineNumber_ = 0;
    string whitespace_ = " \t\n";
    string separators_;
    bool repeat_ = false;
    ctl_vector<UtlIncludeRecord> includeStack_;
    UtlLineTokeniser::Tokens specialTokens_;
    int caseMode_;
    // The file the tokeniser opened itself, when it did.
    std::unique_ptr<std::istream> pOwnFile_;

    // Character classes derived from the sets above.
    enum : unsigned char
    {
        WHITESPACE = 1,
        SEPARATOR = 2,
        SPECIAL_START = 4,
        SLASH = 8
    };
    // One byte of class bits for each character value. A character may be in several classes: '/'
    // used as a separator holds SEPARATOR | SLASH, which is 2 + 8 = 10.
    std::array<unsigned char, 256> classes_{};
};

UtlLineTokeniserImpl::UtlLineTokeniserImpl(std::istream* pStream, const SysPathName& fileName,
                                           const string& separators,
                                           int caseMode)
    : fileName_(fileName), separators_(separators), caseMode_(caseMode)
{
    // Room for the usual line, taken at the first insertion.
    if (!pStream)
        pOwnFile_ = sysOpenDiskFile(fileName_);
    // A plain pointer in both cases; whether the stream is freed with this object depends on
    // pOwnFile_ alone.
    pMainStream_ = pStream ? pStream : pOwnFile_.get();
    tokens_.setPendingReserve(64);
    specialTokens_.setPendingReserve(64);
    includeStack_.setPendingReserve(32);
    rebuildClasses();
}

UtlLineTokeniserImpl::~UtlLineTokeniserImpl()
{
    if (hasCurrentProgressReporter())
        currentProgressReporter().information(("Finished Tokenising " + fileName_.pathname()).c_str(), 4);
    // Frees the streams of includes still open when reading stops early. With two open, the inner
    // one is deleted, then the outer one, and the loop ends with the main stream as the current
    // one, undeleted: it belongs to the caller or to pOwnFile_.
    while (!includeStack_.empty())
    {
        delete pCurrentStream_;
        pCurrentStream_ = includeStack_.back().pStream;
        includeStack_.pop_back();
    }
}

// Measures the main stream, then makes the first line current. It must run once, after the
// constructor has built the class table that the first split needs.
void UtlLineTokeniserImpl::start()
{
    setCurrentStream(pMainStream_);
    if (pCurrentBuffer_)
    {
        // The size as the stream answers it: its end position less its start position.
        std::istream& stream = *pMainStream_;
        const std::streampos here = stream.tellg();
        stream.seekg(0, std::ios::end);
        const std::streampos end = stream.tellg();
        stream.seekg(0, std::ios::beg);
        const std::streampos begin = stream.tellg();
        stream.seekg(here);
        if (here != std::streampos(-1) && end != std::streampos(-1) && begin != std::streampos(-1))
            fileSize_ = static_cast<double>(end - begin);
        // A failed seek sets the fail bit though the characters can still be read, so the bit is
        // taken away again. fileSize_ then stays 0.
        stream.clear(stream.rdstate() & ~std::ios::failbit);
    }
    if (hasCurrentProgressReporter())
        currentProgressReporter().information(("Tokenising " + fileName_.pathname()).c_str(), 3);
    parseNextLine();
}

void UtlLineTokeniserImpl::rebuildClasses()
{
    classes_.fill(0);
    for (char c : whitespace_)
        classes_[static_cast<unsigned char>(c)] |= WHITESPACE;
    for (char c : separators_)
        classes_[static_cast<unsigned char>(c)] |= SEPARATOR;
    // The mark is only a quick filter on the first character; splitLine() still compares the whole
    // special token.
    for (const string& token : specialTokens_)
        if (!token.empty())
            classes_[static_cast<unsigned char>(token[0])] |= SPECIAL_START;
    classes_[static_cast<unsigned char>('/')] |= SLASH;
}

void UtlLineTokeniserImpl::readLine()
{
    currentLine_.clear();
    // Characters gather in a small buffer appended to the line whenever it fills.
    char pending[100];
    std::size_t nPending = 0;
    auto append = [&](char c) {
        pending[nPending++] = c;
        if (nPending == 99)
        {
            currentLine_.append(pending, nPending);
            nPending = 0;
        }
    };

    for (;;)
    {
        int c = get();
        if (c == endOfInput)
            break;
        if (c == '/' && peek() == '*')
        {
            get();
            int depth = 1;
            int previous = endOfInput;
            while (depth > 0)
            {
                const int inside = get();
                if (inside == endOfInput)
                    break;
                if (previous == '/' && inside == '*')
                    ++depth;
                else if (previous == '*' && inside == '/')
                    --depth;
                previous = inside;
            }
            continue;
        }
        append(static_cast<char>(c));
        if (c == '\n')
            break;
    }
    if (nPending)
        currentLine_.append(pending, nPending);

    ++lineNumber_;
    splitLine();
    reportProgress();
}

void UtlLineTokeniserImpl::splitLine()
{
    std::size_t nTokens = 0;
    auto newToken = [&]() -> string& {
        // Strings left from the previous line are reused. Those beyond the new count are cut off
        // by the resize after the loop.
        if (nTokens < tokens_.size())
            tokens_[nTokens].clear();
        else
            tokens_.emplace_back();
        return tokens_[nTokens++];
    };

    enum
    {
        BETWEEN_TOKENS,
        IN_TOKEN,
        AFTER_SEPARATOR
    } state = BETWEEN_TOKENS;

    const char* const text = currentLine_.data();
    const std::size_t length = currentLine_.size();
    std::size_t i = 0;
    while (i < length)
    {
        const unsigned char cls = classes_[static_cast<unsigned char>(text[i])];
        // This test comes before the special tokens, so a special token that begins with two
        // slashes can never match.
        if ((cls & SLASH) && i + 1 < length && text[i + 1] == '/')
            break;
        if (cls & SPECIAL_START)
        {
            const string* pMatch = nullptr;
            // The first match in the order of adding wins, not the longest. For "<=" to be found,
            // it must be added before "<".
            for (const string& special : specialTokens_)
                if (!special.empty() && special.size() <= length - i &&
                    std::char_traits<char>::compare(text + i, special.data(), special.size()) == 0)
                {
                    pMatch = &special;
                    break;
                }
            if (pMatch)
            {
                newToken() = *pMatch;
                i += pMatch->size();
                // With this state a separator right after a special token gives no empty token,
                // and ordinary text after it starts a new token.
                state = BETWEEN_TOKENS;
                continue;
            }
        }
        if (state == IN_TOKEN)
        {
            if (cls & WHITESPACE)
                state = BETWEEN_TOKENS;
            else if (cls & SEPARATOR)
                state = AFTER_SEPARATOR;
            else
            {
                // The run of ordinary characters joins the last token in one step.
                std::size_t end = i + 1;
                // The run also stops at a character that may start a special token, so that the
                // outer loop can compare it. If nothing matches there, the run resumes with that
                // character; starting at i + 1 makes sure that each step moves forward.
                while (end < length)
                {
                    const unsigned char next = classes_[static_cast<unsigned char>(text[end])];
                    if (next & (WHITESPACE | SEPARATOR | SPECIAL_START))
                        break;
                    if ((next & SLASH) && end + 1 < length && text[end + 1] == '/')
                        break;
                    ++end;
                }
                tokens_[nTokens - 1].append(text + i, end - i);
                i = end;
                continue;
            }
        }
        else if (cls & SEPARATOR)
        {
            // With ',' as separator, "a,,b" gives a, an empty token and b, because the second
            // comma finds this state. A comma at the start or end of a line adds no empty token.
            // Whitespace leaves the state alone, so "a, ,b" gives the same three tokens.
            if (state == AFTER_SEPARATOR)
                newToken();
            state = AFTER_SEPARATOR;
        }
        else if (!(cls & WHITESPACE))
        {
            newToken().append(1, text[i]);
            state = IN_TOKEN;
        }
        ++i;
    }
    tokens_.resize(nTokens);

    // Conversion comes last, so special tokens are compared with the text as written and are then
    // converted like the others.
    if (caseMode_ == 1)
        for (string& token : tokens_)
            utlToLower(token);
    else if (caseMode_ == 2)
        for (string& token : tokens_)
            utlToUpper(token);
}

void UtlLineTokeniserImpl::reportProgress()
{
    // A size that could not be measured gives no position to report.
    if (!hasCurrentProgressReporter() || charactersRead_ < nextReport_ || fileSize_ <= 0)
        return;
    // The reporter's answer is the number of characters to read before the next report, cut to a
    // whole number: 1000.7 returned at 500 sets the next report at 1500.
    const float step = currentProgressReporter().report(static_cast<float>(charactersRead_), static_cast<float>(fileSize_));
    nextReport_ = charactersRead_ + static_cast<double>(static_cast<std::int64_t>(step));
}

// A pending repeat is served first, and its result is returned even when the new split gives no
// tokens. Otherwise lines are read until one has tokens. Include lines, whether followed or
// refused, are consumed here and not handed out.
void UtlLineTokeniserImpl::parseNextLine()
{
    if (repeat_)
    {
        repeat_ = false;
        splitLine();
        return;
    }
    if (finished_)
    {
        tokens_.clear();
        return;
    }
    for (;;)
    {
        readLine();
        // A line keeps its '\n', so even a blank one is not empty; an empty currentLine_ means
        // that the current stream has ended. The include test comes first, so an include on a last
        // line without '\n' is still followed.
        if (!tokens_.empty() && tokens_[0] == "#include")
            openInclude();
        else if (currentLine_.empty())
        {
            if (includeStack_.empty())
            {
                finished_ = true;
                return;
            }
            // The loop then goes on in the including file, on the line after its include.
            closeInclude();
        }
        else if (!tokens_.empty())
            return;
    }
}

void UtlLineTokeniserImpl::refuseInclude(std::string_view name, const char* reason)
{
    std::cerr << fileName_ << "(" << lineNumber_ << "): #include \"" << name << "\" refused: " << reason << std::endl;
}

void UtlLineTokeniserImpl::openInclude()
{
    // The token needs its two delimiters and at least one character between them, hence three.
    // This also keeps the size - 2 below from wrapping around.
    if (tokens_.size() < 2 || tokens_[1].size() < 3)
    {
        refuseInclude(tokens_.size() < 2 ? std::string_view() : tokens_[1].view(), "no file name");
        return;
    }
    // For "x.txt" with its quotes, seven characters, this takes five characters from position 1.
    const string nameText(tokens_[1], 1, tokens_[1].size() - 2);
    if (!isConfinedName(nameText))
    {
        refuseInclude(nameText, "the name must stay inside the data folder");
        return;
    }
    if (holdsControlCharacter(nameText))
    {
        refuseInclude(nameText, "the name holds a control character");
        return;
    }
    const SysPathName name(normalName(nameText));
    // The stack holds one record for each open include, so 64 may be open at once and the next is
    // refused.
    if (includeStack_.size() >= static_cast<std::size_t>(UtlLineTokeniser::maxIncludeDepth))
    {
        refuseInclude(nameText, "includes nested too deeply");
        return;
    }
    // The stack holds only the names of the files that wait; the file being read is in fileName_
    // and needs its own comparison. Without this check, a file that includes itself would be
    // reopened until the depth limit.
    bool open = name == fileName_;
    for (const UtlIncludeRecord& record : includeStack_)
        open = open || name == record.fileName;
    if (open)
    {
        refuseInclude(nameText, "the file is already being read");
        return;
    }

    std::unique_ptr<std::istream> pIncluded = sysOpenDataFile(name);
    if (pIncluded->fail())
    {
        // No such file, a folder, or one that cannot be read: the including file goes on.
        refuseInclude(nameText, "no readable file of that name");
        return;
    }
    // The record must be made before the name, stream and line number are overwritten below.
    // Nothing has changed up to here, so each refusal above can simply return.
    includeStack_.push_back(UtlIncludeRecord{fileName_, pCurrentStream_, lineNumber_});
    fileName_ = name;
    // From here on the stream is owned through pCurrentStream_, and closeInclude() or the
    // destructor deletes it.
    setCurrentStream(pIncluded.release());
    lineNumber_ = 0;
}

void UtlLineTokeniserImpl::closeInclude()
{
    // Only called with a record on the stack, when the current stream is one that openInclude()
    // opened; the main stream must not reach this delete.
    delete pCurrentStream_;
    // A reference into the stack, so the record is removed only after its last use.
    const UtlIncludeRecord& record = includeStack_.back();
    fileName_ = record.fileName;
    setCurrentStream(record.pStream);
    lineNumber_ = record.lineNumber;
    includeStack_.pop_back();
}

UtlLineTokeniser::UtlLineTokeniser(std::istream& stream, const SysPathName& fileName, CaseMode caseMode)
    : UtlLineTokeniser(stream, fileName, string(), caseMode)
{
}

UtlLineTokeniser::UtlLineTokeniser(std::istream& stream, const SysPathName& fileName, const string& separators,
                                   CaseMode caseMode)
    : pImpl_(new UtlLineTokeniserImpl(&stream, fileName, separators, caseMode))
{
    pImpl_->start();
}

UtlLineTokeniser::UtlLineTokeniser(const SysPathName& fileName, CaseMode caseMode)
    : UtlLineTokeniser(fileName, string(), caseMode)
{
}

UtlLineTokeniser::UtlLineTokeniser(const SysPathName& fileName, const string& separators, CaseMode caseMode)
    : pImpl_(new UtlLineTokeniserImpl(nullptr, fileName, separators, caseMode))
{
    pImpl_->start();
}

UtlLineTokeniser::~UtlLineTokeniser()
{
    delete pImpl_;
}

void UtlLineTokeniser::parseNextLine()
{
    pImpl_->parseNextLine();
}

void UtlLineTokeniser::skipLine(int, int)
{
    pImpl_->parseNextLine();
}

void UtlLineTokeniser::skipExpectedLine(const string&)
{
    pImpl_->parseNextLine();
}

void UtlLineTokeniser::nextLine(int)
{
    pImpl_->parseNextLine();
}

bool UtlLineTokeniser::finished() const
{
    return pImpl_->finished_;
}

const UtlLineTokeniser::Tokens& UtlLineTokeniser::tokens() const
{
    return pImpl_->tokens_;
}

const string& UtlLineTokeniser::currentLine() const
{
    return pImpl_->currentLine_;
}

int UtlLineTokeniser::lineNumber() const
{
    return pImpl_->lineNumber_;
}

void UtlLineTokeniser::setLineNumber(int lineNumber)
{
    pImpl_->lineNumber_ = lineNumber;
}

// Only sets a flag, so several calls before an advance repeat the line once. It lets a reader
// change the separators after construction and have the line that is already current split by the
// new set.
void UtlLineTokeniser::repeatCurrentLine()
{
    pImpl_->repeat_ = true;
}

SysPathName UtlLineTokeniser::fileName() const
{
    return pImpl_->fileName_;
}

void UtlLineTokeniser::addSeparator(char c)
{
    pImpl_->separators_.push_back(c);
    pImpl_->rebuildClasses();
}

// Takes out one occurrence, so a character that was added twice remains a separator until it is
// removed twice.
void UtlLineTokeniser::removeSeparator(char c)
{
    string& set = pImpl_->separators_;
    const std::size_t at = set.find(c);
    if (at != string::npos)
        set.erase(at, 1);
    pImpl_->rebuildClasses();
}

// The character becomes part of tokens unless it is also a separator. As currentLine_ keeps its
// '\n', removing that one puts the line end into the tokens.
void UtlLineTokeniser::removeWhitespaceCharacter(char c)
{
    string& set = pImpl_->whitespace_;
    const std::size_t at = set.find(c);
    if (at != string::npos)
        set.erase(at, 1);
    pImpl_->rebuildClasses();
}

void UtlLineTokeniser::addSpecialToken(const string& token)
{
    pImpl_->specialTokens_.push_back(token);
    pImpl_->rebuildClasses();
}

// Unlike removeSeparator(), this drops every equal entry, so adding a token twice needs only one
// removal.
void UtlLineTokeniser::removeSpecialToken(const string& token)
{
    Tokens& specials = pImpl_->specialTokens_;
    specials.erase(std::remove(specials.begin(), specials.end(), token), specials.end());
    pImpl_->rebuildClasses();
}

std::ostream& operator<<(std::ostream& out, const UtlLineTokeniser& tokeniser)
{
    out << "UtlLineTokeniser " << static_cast<const void*>(&tokeniser) << " start" << std::endl;
    out << "pImpl_ " << static_cast<const void*>(tokeniser.pImpl_) << std::endl;
    out << "file " << tokeniser.pImpl_->fileName_ << " line " << tokeniser.pImpl_->lineNumber_ << std::endl;
    out << "UtlLineTokeniser " << static_cast<const void*>(&tokeniser) << " end" << std::endl;
    return out;
}
