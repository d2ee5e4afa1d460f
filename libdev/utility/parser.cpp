/*
 * Reads a block of "name value" lines between braces into variables that were bound to the names
 * beforehand. Each value kind keeps its own map from name to variable; parse() takes the lines one
 * by one and offerLine() tries the kinds in a fixed order, then the custom handlers. A line that
 * nobody takes goes to invalidLine(), and parsing continues. Names are registered before parse(),
 * and the bound variables, flags and handlers as well as the tokeniser must stay alive until it
 * returns.
 */
#include "utility/parser.hpp"

#include "maths/eulerangles.hpp"
#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "maths/radians.hpp"
#include "maths/transform3d.hpp"
#include "containers/polymorphicmap.hpp"
#include "containers/stdallocator.hpp"
#include "maths/vec3.hpp"
#include "render/colour.hpp"
#include "utility/linetokeniser.hpp"
#include "utility/textutilities.hpp"
#include "utility/tokeniserparser.hpp"

#include <iostream>
#include <set>

namespace
{
using Tokens = UtlLineTokeniser::Tokens;

// The degrees of the data files in radians.
float degreesToRadians(double degrees)
{
    // Calculated in double and narrowed once at the end: 90 gives about 1.5708.
    return static_cast<float>(degrees * 3.141592653589793 / 180.0);
}

// The numbers at tokens [first, first + n) as doubles; a failure is reported by the parser.
template <std::size_t n>
bool readNumbers(UtlTokeniserParser& parser, const UtlLineTokeniser& tokeniser, std::size_t first, double (&values)[n])
{
    // The count n comes from the array, and callers pass 1 as first to step over the name. A kind
    // that reads n numbers therefore needs a tokenCount of n + 1, which offer() checks beforehand.
    for (std::size_t i = 0; i < n; ++i)
        if (!parser.parseFloat(tokeniser, first + i, values[i]))
            return false;
    return true;
}

// One value kind: the variables bound to its names and how a line becomes a value.
template <typename T>
struct UtlValueKind
{
    const char* name;
    // Counts the name as well, so a single value has 2. With 0 the conversion checks the count
    // itself.
    std::size_t tokenCount;
    CtlPolymorphicMap<string, T*> variables;
};
} // namespace

class UtilityParserImpl
{
public:
    UtilityParserImpl(UtlLineTokeniser& tokeniser, bool caseSensitive)
        : caseSensitive_(caseSensitive), tokeniser_(tokeniser)
    {
    }

    // Registered names and names from the file both pass through here; a key that skipped it would
    // not be found when case is ignored.
    string normalised(std::string_view name) const
    {
        string key(name);
        if (!caseSensitive_)
            utlToLower(key);
        return key;
    }

    template <typename T>
    void add(UtlValueKind<T>& kind, std::string_view name, T* pVariable)
    {
        kind.variables.emplace(normalised(name), pVariable);
    }
    template <typename T>
    void addFound(UtlValueKind<T>& kind, std::string_view name, T* pVariable, bool* pFound)
    {
        *pFound = false;
        // The flag was cleared on registration, so it reads false even if parse() never meets the
        // name.
        foundFlags_.emplace(normalised(name), pFound);
        add(kind, name, pVariable);
    }
    template <typename T>
    void addRequired(UtlValueKind<T>& kind, std::string_view name, T* pVariable)
    {
        add(kind, name, pVariable);
        requiredNames_.insert(normalised(name));
    }

    // Called only after a value has been stored. A line with a bad value therefore leaves its flag
    // false and its required name outstanding.
    void markFound(const string& key)
    {
        const auto flag = foundFlags_.find(key);
        if (flag != foundFlags_.end())
            *flag->second = true;
        requiredNames_.erase(key);
    }

    // The kind takes the line when it holds the name, the count is right and the values read.
    template <typename T, typename Convert>
    bool offer(UtlValueKind<T>& kind, const string& key, Convert convert)
    {
        // A false result means either an unknown name or a bad line. In both cases offerLine()
        // goes on to the later kinds, so a name bound in two kinds can still be taken by the
        // second. If nobody takes a bad line, it is reported here and once more by invalidLine().
        const auto entry = kind.variables.find(key);
        if (entry == kind.variables.end())
            return false;
        const Tokens& tokens = tokeniser_.tokens();
        UtlTokeniserParser parser;
        if (kind.tokenCount != 0 && tokens.size() != kind.tokenCount)
        {
            parser.errorStream() << kind.name << " value has wrong number of parameters: ";
            for (const string& token : tokens)
                parser.errorStream() << token << " ";
            parser.reportError(tokeniser_);
            return false;
        }
        // Converted into a local value, so the bound variable keeps its earlier content when the
        // conversion fails halfway.
        T value{};
        if (!convert(parser, tokens, value))
            return false;
        *entry->second = value;
        markFound(key);
        return true;
    }

    bool offerLine(const string& key);

    UtlValueKind<float> floats_{"Float", 2, {}};
    UtlValueKind<string> strings_{"String", 2, {}};
    UtlValueKind<double> doubles_{"Double", 2, {}};
    // The count is 0 because a colour has three or four numbers; the conversion in offerLine()
    // checks it.
    UtlValueKind<RenColour> colours_{"RenColour", 0, {}};
    UtlValueKind<std::int32_t> ints_{"Int", 2, {}};
    UtlValueKind<bool> bools_{"Bool", 2, {}};
    // The name, three coordinates and three angles.
    UtlValueKind<MexTransform3d> transforms_{"MexTransform3d", 7, {}};
    UtlValueKind<MexRadians> degrees_{"MexDegrees", 2, {}};
    UtlValueKind<MexRadians> radians_{"MexRadians", 2, {}};
    UtlValueKind<MexVec3> vec3s_{"MexVec3", 4, {}};
    UtlValueKind<MexPoint2d> point2ds_{"MexPoint2d", 3, {}};
    UtlValueKind<MexPoint3d> point3ds_{"MexPoint3d", 4, {}};
    // Holds the required names not yet found. Names are taken out as they are read and are not put
    // back, so the result adds up over several parse() calls.
    std::set<string, std::less<string>, CtlStdAllocator<string>> requiredNames_;
    CtlPolymorphicMap<string, bool*> foundFlags_;
    CtlPolymorphicMap<string, UtilityParserHandler*> handlers_;
    bool caseSensitive_;
    UtlLineTokeniser& tokeniser_;
};

// Tries the kinds in the order written, and the first that reads the line ends the search. Each
// conversion sets its value only once all its numbers have been read; the comma expressions assign
// the value and then give true.
bool UtilityParserImpl::offerLine(const string& key)
{
    const UtlLineTokeniser& t = tokeniser_;
    if (offer(floats_, key, [&](UtlTokeniserParser& p, const Tokens&, float& v) {
            double d[1];
            return readNumbers(p, t, 1, d) && (v = static_cast<float>(d[0]), true);
        }))
        return true;
    if (offer(doubles_, key, [&](UtlTokeniserParser& p, const Tokens&, double& v) {
            double d[1];
            return readNumbers(p, t, 1, d) && (v = d[0], true);
        }))
        return true;
    if (offer(colours_, key, [&](UtlTokeniserParser& p, const Tokens& tokens, RenColour& v) {
            // Must come before the loop: d has room for four numbers, so more than five tokens
            // would write past its end.
            if (!p.checkItemCount(t, 4, 5))
                return false;
            // The file gives components from 0 to 255, and a fourth number left out means fully
            // opaque. "255 51 0" becomes 1, 0.2, 0 and alpha 1.
            double d[4] = {0, 0, 0, 255};
            for (std::size_t i = 1; i < tokens.size(); ++i)
                if (!p.parseFloat(t, i, d[i - 1]))
                    return false;
            v = RenColour(static_cast<float>(d[0] / 255), static_cast<float>(d[1] / 255),
                          static_cast<float>(d[2] / 255), static_cast<float>(d[3] / 255));
            return true;
        }))
        return true;
    if (offer(strings_, key, [&](UtlTokeniserParser&, const Tokens& tokens, string& v) {
            v = tokens[1];
            return true;
        }))
        return true;
    if (offer(bools_, key, [&](UtlTokeniserParser& p, const Tokens& tokens, bool& v) {
            const string& token = tokens[1];
            std::int32_t number = 0;
            if (UtlTokeniserParser::match(token, "true") || UtlTokeniserParser::match(token, "yes"))
                v = true;
            else if (UtlTokeniserParser::match(token, "false") || UtlTokeniserParser::match(token, "no"))
                v = false;
            else if (utlStringToLong(token, &number, 0))
                v = number != 0;
            else
            {
                p.errorStream() << "'" << token
                                << "' is not a valid boolean value. Expected 'true', 'false', 'yes', 'no' or an integer.";
                p.reportError(t);
                return false;
            }
            return true;
        }))
        return true;
    if (offer(ints_, key, [&](UtlTokeniserParser& p, const Tokens&, std::int32_t& v) { return p.parseInt(t, 1, v); }))
        return true;
    if (offer(transforms_, key, [&](UtlTokeniserParser& p, const Tokens&, MexTransform3d& v) {
            double d[6];
            if (!readNumbers(p, t, 1, d))
                return false;
            // The position comes first in the line, then the three angles in degrees: "0 5 0 90 0
            // 0" is the point (0, 5, 0) with a first angle of about 1.5708.
            const MexEulerAngles angles(degreesToRadians(d[3]), degreesToRadians(d[4]), degreesToRadians(d[5]));
            v = MexTransform3d(angles, MexPoint3d(static_cast<float>(d[0]), static_cast<float>(d[1]),
                                                  static_cast<float>(d[2])));
            return true;
        }))
        return true;
    if (offer(degrees_, key, [&](UtlTokeniserParser& p, const Tokens&, MexRadians& v) {
            double d[1];
            // Differs from the next kind only in the conversion: the file holds degrees here, the
            // variable receives radians.
            return readNumbers(p, t, 1, d) && (v = MexRadians(degreesToRadians(d[0])), true);
        }))
        return true;
    if (offer(radians_, key, [&](UtlTokeniserParser& p, const Tokens&, MexRadians& v) {
            double d[1];
            return readNumbers(p, t, 1, d) && (v = MexRadians(static_cast<float>(d[0])), true);
        }))
        return true;
    if (offer(vec3s_, key, [&](UtlTokeniserParser& p, const Tokens&, MexVec3& v) {
            double d[3];
            return readNumbers(p, t, 1, d) &&
                   (v = MexVec3(static_cast<float>(d[0]), static_cast<float>(d[1]), static_cast<float>(d[2])), true);
        }))
        return true;
    if (offer(point2ds_, key, [&](UtlTokeniserParser& p, const Tokens&, MexPoint2d& v) {
            double d[2];
            return readNumbers(p, t, 1, d) && (v = MexPoint2d(static_cast<float>(d[0]), static_cast<float>(d[1])), true);
        }))
        return true;
    if (offer(point3ds_, key, [&](UtlTokeniserParser& p, const Tokens&, MexPoint3d& v) {
            double d[3];
            return readNumbers(p, t, 1, d) &&
                   (v = MexPoint3d(static_cast<float>(d[0]), static_cast<float>(d[1]), static_cast<float>(d[2])), true);
        }))
        return true;
    // Handlers come last, so a value bound to the same name takes the line first if it can be
    // read.
    const auto handler = handlers_.find(key);
    if (handler != handlers_.end())
    {
        // The handler gets the tokeniser with the name's line current and may read further lines.
        // It must leave its own last line current, because parse() advances before it looks again;
        // a nested parse() does so by stopping on its "}".
        handler->second->parse(tokeniser_);
        return true;
    }
    return false;
}

std::ostream& operator<<(std::ostream& out, const UtilityParserImpl& impl)
{
    out << "UtilityParserImpl " << static_cast<const void*>(&impl) << " start" << std::endl;
    out << "UtilityParserImpl " << static_cast<const void*>(&impl) << " end" << std::endl;
    return out;
}

UtilityParser::UtilityParser(UtlLineTokeniser& tokeniser, bool caseSensitive)
    : pImpl_(new UtilityParserImpl(tokeniser, caseSensitive))
{
}

UtilityParser::~UtilityParser()
{
    delete pImpl_;
}

// Defines three functions for each kind. The form with a flag and the required form leave the
// variable untouched until a line is read, while the form with a default writes it at
// registration.
#define UTL_PARSER_KIND(Name, Type, DefaultType, member)                                                           \
    void UtilityParser::add##Name(std::string_view name, Type* pVariable, bool* pFound)                            \
    {                                                                                                               \
        pImpl_->addFound(pImpl_->member, name, pVariable, pFound);                                                  \
    }                                                                                                               \
    void UtilityParser::add##Name(std::string_view name, Type* pVariable, DefaultType defaultValue)                \
    {                                                                                                               \
        *pVariable = Type(defaultValue);                                                                            \
        pImpl_->add(pImpl_->member, name, pVariable);                                                               \
    }                                                                                                               \
    void UtilityParser::addRequired##Name(std::string_view name, Type* pVariable)                                   \
    {                                                                                                               \
        pImpl_->addRequired(pImpl_->member, name, pVariable);                                                       \
    }

// The last argument names the map member that takes the binding. Degrees and Radians share the
// type MexRadians, so a default for a Degrees name is passed as an angle object, not as a number
// of degrees.
UTL_PARSER_KIND(Bool, bool, bool, bools_)
UTL_PARSER_KIND(Int, std::int32_t, std::int32_t, ints_)
UTL_PARSER_KIND(Float, float, float, floats_)
UTL_PARSER_KIND(Double, double, double, doubles_)
UTL_PARSER_KIND(Colour, RenColour, const RenColour&, colours_)
UTL_PARSER_KIND(String, string, std::string_view, strings_)
UTL_PARSER_KIND(Transform, MexTransform3d, const MexTransform3d&, transforms_)
UTL_PARSER_KIND(Degrees, MexRadians, const MexRadians&, degrees_)
UTL_PARSER_KIND(Radians, MexRadians, const MexRadians&, radians_)
UTL_PARSER_KIND(Vec3, MexVec3, const MexVec3&, vec3s_)
UTL_PARSER_KIND(Point2d, MexPoint2d, const MexPoint2d&, point2ds_)
UTL_PARSER_KIND(Point3d, MexPoint3d, const MexPoint3d&, point3ds_)

#undef UTL_PARSER_KIND

void UtilityParser::addCustom(std::string_view name, UtilityParserHandler* pHandler)
{
    // Custom names enter neither the flags nor the required names, so allRequiredFound() does not
    // tell whether a handler was called.
    pImpl_->handlers_.emplace(pImpl_->normalised(name), pHandler);
}

void UtilityParser::parse()
{
    // On entry the current line is the one before the "{". On a normal return the "}" line is
    // still current, and the caller has to advance past it.
    UtlLineTokeniser& tokeniser = pImpl_->tokeniser_;
    // The "{" line, taken without examination.
    tokeniser.parseNextLine();
    for (;;)
    {
        tokeniser.parseNextLine();
        // Must be checked before the first token is used, since at the end of input the token list
        // is empty.
        if (tokeniser.finished())
        {
            UtlTokeniserParser parser;
            parser.errorStream() << "End of file before the block's closing '}'";
            parser.reportError(tokeniser);
            return;
        }
        const string& first = tokeniser.tokens()[0];
        // Compared as written, before any name lookup, so a name "}" can never be bound.
        if (first == "}")
            return;
        if (!pImpl_->offerLine(pImpl_->normalised(first)))
            invalidLine(tokeniser);
    }
}

bool UtilityParser::allRequiredFound() const
{
    // Meaningful only after parse(): before it, each required name still counts as missing. With
    // no required names it is true.
    return pImpl_->requiredNames_.empty();
}

void UtilityParser::invalidLine(UtlLineTokeniser& tokeniser)
{
    // Expects a current line with at least one token, which parse() has made sure of.
    UtlTokeniserParser parser;
    parser.errorStream() << "Invalid token found in input file: " << tokeniser.tokens()[0];
    parser.reportError(tokeniser);
}

std::ostream& operator<<(std::ostream& out, const UtilityParser& parser)
{
    out << "UtilityParser " << static_cast<const void*>(&parser) << " start" << std::endl;
    out << "pImpl_ " << static_cast<const void*>(parser.pImpl_) << std::endl;
    out << "UtilityParser " << static_cast<const void*>(&parser) << " end" << std::endl;
    return out;
}
