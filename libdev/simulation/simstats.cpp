/*
 * Fills three timing values from a text file of key and value lines, over the defaults that the
 * members start with. The one shared object is built at the first call of instance(), and nothing
 * here changes the values after construction. A file that cannot be opened leaves the defaults
 * standing, as does a line whose key matches none of the three.
 */
#include "simulation/simstats.hpp"

#include "system/datafile.hpp"
#include "system/pathname.hpp"
#include "utility/linetokeniser.hpp"

#include <charconv>
#include <istream>
#include <memory>
#include <ostream>

namespace
{
// The leading decimal number of a token; 0 when it starts with none.
double leadingNumber(const string& token)
{
    const char* pBegin = token.c_str();
    const char* pEnd = pBegin + token.size();
    // from_chars accepts a minus sign but no plus, so "+0.5" would give 0 without this step.
    if (pBegin != pEnd && *pBegin == '+')
        ++pBegin;
    double value = 0.0;
    // The parse stops at the first character that cannot belong to the number, so "0.03s" gives
    // 0.03. A number out of range for a double gives 0, like no number.
    const auto result = std::from_chars(pBegin, pEnd, value);
    return result.ec == std::errc() ? value : 0.0;
}
} // namespace

const SimStats& SimStats::instance()
{
    static const SimStats stats(SysPathName("data/simstats.ini"));
    return stats;
}

SimStats::SimStats(const SysPathName& path)
{
    read(path);
}

void SimStats::read(const SysPathName& path)
{
    const std::unique_ptr<std::istream> pIn = sysOpenDataFile(path);
    if (!pIn || !pIn->good())
        return;
    // Tokens come lower case.
    for (UtlLineTokeniser tokeniser(*pIn, path, UtlLineTokeniser::CONVERT_TO_LOWER_CASE); !tokeniser.finished();
         tokeniser.parseNextLine())
    {
        const UtlLineTokeniser::Tokens& tokens = tokeniser.tokens();
        // A key without a value keeps what it had.
        if (tokens.size() < 2)
            continue;
        // The second token replaces the value even when it holds no number: "abc" stores 0, not
        // the default. When a key comes twice, the later line wins.
        if (tokens[0] == "mincomputationtime")
            minComputationTime_ = leadingNumber(tokens[1]);
        else if (tokens[0] == "targetrenderinterval")
            targetRenderInterval_ = leadingNumber(tokens[1]);
        else if (tokens[0] == "minprocessupdatetime")
            minProcessUpdateTime_ = leadingNumber(tokens[1]);
    }
}

std::ostream& operator<<(std::ostream& out, const SimStats& stats)
{
    return out << "SimStats minComputationTime " << stats.minComputationTime_ << " targetRenderInterval "
               << stats.targetRenderInterval_ << " minProcessUpdateTime " << stats.minProcessUpdateTime_ << '\n';
}
