#pragma once
// A regular expression in the POSIX extended syntax, matched anywhere in a text. A pattern
// that does not compile matches nothing. Copies share the compiled form.

#include "containers/string.hpp"

#include <cstddef>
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

    // What compiling a pattern may cost is bounded for patterns from files: regcomp copies a
    // repeated part for each '+' and bound, so a short pattern can take gigabytes ("a++++...").
    static constexpr std::size_t maxPatternLength = 256;
    // The size of the pattern with its repeated parts written out (regcomp's time grows faster
    // than that size where repeated parts may match nothing: "((a?)*){1000}" takes seconds).
    static constexpr std::size_t maxExpansion = 512;
    // Null when the pattern is within both bounds; otherwise why it is not.
    static const char* costExceeded(std::string_view pattern);

    friend std::ostream& operator<<(std::ostream& out, const UtlRegExp& expression);

private:
    struct Compiled;

    string pattern_;
    std::shared_ptr<const Compiled> pCompiled_;
};
