#include "game/logic/scripting/scriptwarning.hpp"

#include "base/usererror.hpp"
#include "utility/linetokeniser.hpp"

#include <ostream>

void vlLogScriptWarning(const UtlLineTokeniser& tokeniser, std::string_view text)
{
    BaseUserError& errors = BaseUserError::instance();
    errors.setErrorType(BaseUserError::WARNING);
    errors.stream() << tokeniser.fileName() << " line " << tokeniser.lineNumber() << ": " << text << std::endl;
}
