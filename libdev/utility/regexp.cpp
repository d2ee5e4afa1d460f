#include "utility/regexp.hpp"

#include <regex.h>

#include <algorithm>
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
// Estimates the size of an extended pattern with its repetitions written out, as regcomp builds it:
// '+' and a bound copy the part they repeat ("x+" is "xx*", "x{2,3}" is "xxx?"), '*' and '?' add
// one node. Sizes saturate just above the limit. Malformed patterns are estimated as far as they
// go: regcomp refuses them anyway.
class ExpansionEstimate
{
public:
    ExpansionEstimate(std::string_view pattern, std::size_t limit) : pattern_(pattern), limit_(limit) {}

    std::size_t total()
    {
        std::size_t size = alternatives();
        // A ')' without its '(' is a character; go on after it.
        while (at_ < pattern_.size())
        {
            ++at_;
            size = add(size, add(1, alternatives()));
        }
        return size;
    }

private:
    std::size_t add(std::size_t a, std::size_t b) const { return std::min(a + b, limit_ + 1); }
    std::size_t times(std::size_t a, std::size_t n) const
    {
        return n != 0 && a > (limit_ + 1) / n ? limit_ + 1 : std::min(a * n, limit_ + 1);
    }
    bool more() const { return at_ < pattern_.size(); }
    char peek() const { return pattern_[at_]; }

    std::size_t alternatives()
    {
        std::size_t size = sequence();
        while (more() && peek() == '|')
        {
            ++at_;
            size = add(size, sequence());
        }
        return size;
    }

    std::size_t sequence()
    {
        std::size_t size = 0;
        while (more() && peek() != '|' && peek() != ')')
        {
            std::size_t piece = atom();
            for (;;)
            {
                if (more() && (peek() == '*' || peek() == '?'))
                {
                    ++at_;
                    piece = add(piece, 1);
                }
                else if (more() && peek() == '+')
                {
                    ++at_;
                    piece = add(times(piece, 2), 1);
                }
                else if (std::size_t copies = 0; more() && peek() == '{' && bound(&copies))
                    piece = add(times(piece, std::max<std::size_t>(copies, 1)), 1);
                else
                    break;
            }
            size = add(size, piece);
        }
        return size;
    }

    std::size_t atom()
    {
        const char c = pattern_[at_++];
        if (c == '(')
        {
            const std::size_t inner = alternatives();
            if (more())
                ++at_;
            return add(inner, 1);
        }
        if (c == '\\' && more())
            ++at_;
        else if (c == '[')
            skipBracket();
        return 1;
    }

    // After '[': up to the closing ']', which may come first ("[]a]", "[^]a]"); classes "[:x:]".
    void skipBracket()
    {
        if (more() && peek() == '^')
            ++at_;
        if (more() && peek() == ']')
            ++at_;
        while (more() && peek() != ']')
        {
            if (peek() == '[' && at_ + 1 < pattern_.size() &&
                (pattern_[at_ + 1] == ':' || pattern_[at_ + 1] == '.' || pattern_[at_ + 1] == '='))
            {
                const char close[2] = {pattern_[at_ + 1], ']'};
                const std::size_t end = pattern_.find(std::string_view(close, 2), at_ + 2);
                at_ = end == std::string_view::npos ? pattern_.size() : end + 2;
                continue;
            }
            ++at_;
        }
        if (more())
            ++at_;
    }

    // At '{': a bound "{m}", "{m,}" or "{m,n}" gives the copies it makes (the larger count, or
    // m + 1 when open); otherwise the brace is a character and nothing is taken.
    bool bound(std::size_t* pCopies)
    {
        std::size_t i = at_ + 1;
        const auto number = [&](std::size_t* pValue) {
            const std::size_t start = i;
            *pValue = 0;
            while (i < pattern_.size() && pattern_[i] >= '0' && pattern_[i] <= '9')
                *pValue = std::min<std::size_t>(*pValue * 10 + std::size_t(pattern_[i++] - '0'), limit_ + 1);
            return i > start;
        };
        std::size_t low = 0;
        if (!number(&low))
            return false;
        std::size_t high = low;
        if (i < pattern_.size() && pattern_[i] == ',')
        {
            ++i;
            if (!number(&high))
                high = low + 1;
        }
        if (i >= pattern_.size() || pattern_[i] != '}')
            return false;
        at_ = i + 1;
        *pCopies = std::max(low, high);
        return true;
    }

    std::string_view pattern_;
    std::size_t limit_;
    std::size_t at_ = 0;
};
} // namespace

const char* UtlRegExp::costExceeded(std::string_view pattern)
{
    if (pattern.size() > maxPatternLength)
        return "the pattern is longer than 256 characters";
    if (ExpansionEstimate(pattern, maxExpansion).total() > maxExpansion)
        return "the pattern repeats too much (more than 512 parts once its repetitions are written out)";
    return nullptr;
}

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
