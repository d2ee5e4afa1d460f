/*
 * Turns a stream into a TqmReadResult. One parser state carries the stream, the log and the counts
 * through scanner and parser, and its records are handed out only when no error was counted. The
 * stream operators print diagnostics and results as text.
 */
#include "render/tqmreader.hpp"

#include "render/impl/tqmreaderstate.hpp"

#include <istream>
#include <ostream>
#include <utility>

TqmReadResult::TqmReadResult(Status status, std::uint32_t errors, std::uint32_t warnings,
                             std::unique_ptr<TqmFile> pFile)
    : status_(status), errors_(errors), warnings_(warnings), pFile_(std::move(pFile))
{
}

TqmReadResult::~TqmReadResult() = default;

TqmReadResult tqmRead(std::istream& in, TqmDiagnosticLog* pLog)
{
    TqmReaderState state(in, pLog);
    if (in.fail() || in.bad())
    {
        state.error("The input stream was bad!");
        return TqmReadResult(TqmReadResult::UNUSABLE_STREAM, state.errorCount(), state.warningCount(), nullptr);
    }

    if (void* scanner = tqmNewScanner(state))
    {
        tqmRunScannedParse(state, scanner);
        tqmDeleteScanner(scanner);
    }

    // Warnings alone do not cost the caller the file: no errors and three warnings still end as
    // READ, while a single error ends in a null file.
    if (state.errorCount() != 0)
        return TqmReadResult(TqmReadResult::READ_WITH_ERRORS, state.errorCount(), state.warningCount(), nullptr);
    return TqmReadResult(TqmReadResult::READ, state.errorCount(), state.warningCount(), state.takeFile());
}

std::ostream& operator<<(std::ostream& out, const TqmDiagnostic& diagnostic)
{
    // Indexed by Kind, so the order must follow the enumerators: ERROR 0, WARNING 1, HINT 2.
    static const char* const kinds[] = {"error", "warning", "hint"};
    return out << kinds[diagnostic.kind] << ": " << diagnostic.text;
}

std::ostream& operator<<(std::ostream& out, const TqmReadResult& result)
{
    out << "TqmReadResult status " << result.status() << " errors " << result.errors() << " warnings "
        << result.warnings();
    if (result.file())
        out << '\n' << *result.file();
    return out;
}
