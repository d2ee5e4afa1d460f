#pragma once
// Reads a mesh description file (".tqm") into its records.
//
// Every error and warning of the format is counted; the scanner's own two diagnostics (an
// invalid identifier, an invalid character) are written to standard output, the others are only
// counted, and can be collected in a log. A read ends with the report "Finished: ..." to the
// error reporter, except when the file word is missing or the parser's stacks overflow. Files are
// to be opened in binary: "\r\n" ends a line as "\n" does. Numbers read as in the "C" locale.

#include "containers/string.hpp"
#include "containers/vector.hpp"
#include "render/tqmfile.hpp"

#include <cstdint>
#include <iosfwd>
#include <memory>

struct TqmDiagnostic
{
    enum Kind
    {
        ERROR,
        WARNING,
        HINT
    };
    Kind kind;
    string text;
};

using TqmDiagnosticLog = ctl_vector<TqmDiagnostic>;

class TqmReadResult
{
public:
    enum Status
    {
        READ = 0,             // without errors
        UNUSABLE_STREAM = 1,
        READ_WITH_ERRORS = 2
    };

    TqmReadResult(Status status, std::uint32_t errors, std::uint32_t warnings, std::unique_ptr<TqmFile> pFile);
    TqmReadResult(TqmReadResult&&) noexcept = default;
    TqmReadResult& operator=(TqmReadResult&&) noexcept = default;
    ~TqmReadResult();

    Status status() const { return status_; }
    std::uint32_t errors() const { return errors_; }
    std::uint32_t warnings() const { return warnings_; }
    // Null unless the status is READ, or once taken.
    const TqmFile* file() const { return pFile_.get(); }
    std::unique_ptr<TqmFile> takeFile() { return std::move(pFile_); }

private:
    Status status_;
    std::uint32_t errors_;
    std::uint32_t warnings_;
    std::unique_ptr<TqmFile> pFile_;
};

// Reads the whole stream; the diagnostics of the read are appended to the log when one is given.
TqmReadResult tqmRead(std::istream& in, TqmDiagnosticLog* pLog = nullptr);

std::ostream& operator<<(std::ostream& out, const TqmDiagnostic& diagnostic);
std::ostream& operator<<(std::ostream& out, const TqmReadResult& result);
