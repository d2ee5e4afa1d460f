#pragma once
// A regular expression in the POSIX extended syntax, matched anywhere in a text. A pattern
// that does not compile matches nothing. Copies share the compiled form.

#include "containers/string.hpp"

#include <iosfwd>
#include <memory>
#include <string_view>

class UtlRegExp
{
public:
    UtlRegExp(std::string_view pattern, bool ignoreCase);

    // True when the expression matches some part of the text.
    bool match(std::string_view text) const;
    bool isValid() const { return pCompiled_ != nullptr; }
    const string& pattern() const { return pattern_; }

    friend std::ostream& operator<<(std::ostream& out, const UtlRegExp& expression);

private:
    struct Compiled;

    string pattern_;
    std::shared_ptr<const Compiled> pCompiled_;
};
