#pragma once
// The state of one read of a mesh description file, shared by the scanner and the grammar: the
// input, the line and the tokens read on it, the error and warning counts, the optional log of
// diagnostics and the file the grammar produced. One object per read, so reads may not disturb
// each other.

#include "render/tqmfile.hpp"
#include "render/tqmreader.hpp"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string_view>

struct TqmIndependants;
struct TqmKindAndPriority;

class TqmReaderState
{
public:
    TqmReaderState(std::istream& in, TqmDiagnosticLog* pLog);
    ~TqmReaderState();

    std::istream& in() { return in_; }

    // The grammar's sinks: errors and warnings are counted, hints dropped; none is shown.
    void error(const char* pText);
    void warning(const char* pText);
    void hint(const char* pText);
    std::uint32_t errorCount() const { return errors_; }
    std::uint32_t warningCount() const { return warnings_; }

    // The scanner's diagnostics, written to standard output at once and counted.
    void invalidIdentifier(std::string_view text);
    void invalidText(std::string_view text);
    // Text the scanner passes through unchanged, to standard output.
    void echo(std::string_view text);
    // A scanner failure: the text goes to the standard error stream and counts as an error.
    void scannerFailure(const char* pText);

    void countToken() { ++lineTokens_; }
    void newLine()
    {
        ++lineNumber_;
        lineTokens_ = 0;
    }
    int lineNumber() const { return lineNumber_; }

    // "+x" 1, "-x" -1, "+y" 2, "-y" -2, "+z" 3, "-z" -3; anything else is an error and gives 1.
    std::int32_t axisCode(std::string_view name);

    // Construct builders of the grammar; they take over every pointer given.
    TqmMesh* makeMesh(string* pName, string* pParentName, TqmIndependants* pIndependants, TqmMesh* pGeometry);
    TqmMaterialFlags* makeFlags(std::int32_t sided, const TqmKindAndPriority& coplanar,
                                const TqmKindAndPriority& sort, std::int32_t alphaOp, std::int32_t alphaOverride);

    // The final report, "Finished: <n> error(s), <m> warning(s).", to the error reporter.
    void report();

    void setFile(TqmFile* pFile) { pFile_.reset(pFile); }
    std::unique_ptr<TqmFile> takeFile() { return std::move(pFile_); }

private:
    void log(TqmDiagnostic::Kind kind, std::string_view text);

    std::istream& in_;
    TqmDiagnosticLog* pLog_;
    int lineNumber_ = 1;
    int lineTokens_ = 0;
    std::uint32_t errors_ = 0;
    std::uint32_t warnings_ = 0;
    std::unique_ptr<TqmFile> pFile_;
};

// The generated parser and scanner. A scanner that cannot be made, or that fails during the
// parse, has counted its failure as an error.
int tqmRunParser(TqmReaderState& state, void* scanner);
void* tqmNewScanner(TqmReaderState& state);
void tqmDeleteScanner(void* scanner);
// Parses with the scanner; false when the scanner failed.
bool tqmRunScannedParse(TqmReaderState& state, void* scanner);
