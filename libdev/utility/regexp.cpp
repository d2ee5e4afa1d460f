#include "utility/regexp.hpp"

#include <regex.h>

#include <ostream>

struct UtlRegExp::Compiled
{
    regex_t expression;
};

namespace
{
struct FreeCompiled
{
    template <class T>
    void operator()(T* pCompiled) const
    {
        regfree(&pCompiled->expression);
        delete pCompiled;
    }
};
} // namespace

UtlRegExp::UtlRegExp(std::string_view pattern, bool ignoreCase) : pattern_(pattern)
{
    auto* pCompiled = new Compiled;
    const int flags = REG_EXTENDED | REG_NOSUB | (ignoreCase ? REG_ICASE : 0);
    if (regcomp(&pCompiled->expression, pattern_.c_str(), flags) != 0)
    {
        delete pCompiled;
        return;
    }
    pCompiled_ = std::shared_ptr<const Compiled>(pCompiled, FreeCompiled());
}

bool UtlRegExp::match(std::string_view text) const
{
    if (!pCompiled_)
        return false;
    // regexec reads a terminated text; an embedded terminator ends it.
    const string terminated(text);
    return regexec(&pCompiled_->expression, terminated.c_str(), 0, nullptr, 0) == 0;
}

std::ostream& operator<<(std::ostream& out, const UtlRegExp& expression)
{
    return out << "UtlRegExp \"" << expression.pattern_ << "\"" << (expression.isValid() ? "" : " (invalid)");
}
