/*
 * Writes script warnings to the user-error log; both forms go through one helper that sets the
 * WARNING type before handing out the stream, and std::endl flushes each line.
 */
#include "game/logic/scripting/scriptwarning.hpp"

#include "base/usererror.hpp"
#include "utility/linetokeniser.hpp"

#include <ostream>

namespace
{
std::ostream& warning()
{
    BaseUserError& errors = BaseUserError::instance();
    errors.setErrorType(BaseUserError::WARNING);
    return errors.stream();
}
} // namespace

void vlLogScriptWarning(const UtlLineTokeniser& tokeniser, std::string_view text)
{
    warning() << tokeniser.fileName() << " line " << tokeniser.lineNumber() << ": " << text << std::endl;
}

void vlLogScriptWarning(std::string_view text)
{
    warning() << text << std::endl;
}
