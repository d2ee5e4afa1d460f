/*
 * Formats a reader's refusal as the file name, " line ", the line number, a colon and the text,
 * then flushes it.
 */
#include "game/data/dataerror.hpp"

#include "base/usererror.hpp"
#include "utility/linetokeniser.hpp"

#include <ostream>

void vlPhysReportDataError(const UtlLineTokeniser& tokeniser, std::string_view text)
{
    BaseUserError& errors = BaseUserError::instance();
    errors.setErrorType(BaseUserError::RECOVERABLE);
    errors.stream() << tokeniser.fileName() << " line " << tokeniser.lineNumber() << ": " << text << std::endl;
}
