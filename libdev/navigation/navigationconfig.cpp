/*
 * Reads the navigation settings, one keyword to a line, and puts each accepted value straight into
 * the navigation manager, its implementation or its clearance table. readLine picks the handler by
 * the first token. A handler returns false only for a wrong item count; a refused value goes to
 * the parser's error stream and the handler returns true, leaving read to check for the error
 * after the line and report it. Reading stops at the first error, but settings from earlier lines
 * stay in force.
 */
#include "navigation/navigationconfig.hpp"

#include "navigation/clearancetable.hpp"
#include "navigation/impl/managerimpl.hpp"
#include "navigation/impl/numbers.hpp"
#include "navigation/manager.hpp"

#include "system/datafile.hpp"
#include "system/metafile.hpp"
#include "system/pathname.hpp"
#include "utility/attributemaskset.hpp"
#include "utility/linetokeniser.hpp"
#include "utility/tokeniserparser.hpp"
#include "world/manager.hpp"

#include <cmath>
#include <numbers>
#include <ostream>

namespace
{
// The keyword is counted as an item too, so a list line holds up to 19 values.
constexpr std::size_t MAX_ITEMS = 20;

class NavConfigReader
{
public:
    NavConfigReader(UtlLineTokeniser& tokeniser, NavManager& space)
        : tokeniser_(tokeniser), space_(space), impl_(space.impl())
    {
    }

    bool read()
    {
        parser_.setStandardTokens(tokeniser_);
        while (!tokeniser_.finished())
        {
            // A wrong item count ends the reading here, without going through reportError below.
            if (!readLine())
                return false;
            if (parser_.errorOccurred())
            {
                parser_.reportError(tokeniser_);
                return false;
            }
            // Must come after the line has been handled, because token returns references into the
            // tokeniser's current tokens.
            tokeniser_.parseNextLine();
        }
        return true;
    }

private:
    const string& token(std::size_t i) const { return tokeniser_.tokens()[i]; }
    double real(std::size_t i) const { return navLeadingReal(token(i)); }

    // A single real of a line of two tokens; false when the item count check failed.
    bool single(double& value)
    {
        if (!parser_.checkItemCount(tokeniser_, 2, 2))
            return false;
        value = real(1);
        return true;
    }

    // Each keyword with a real that must be positive, or not negative; false on an item count error.
    template <typename Set>
    bool realLine(bool strictlyPositive, const char* pMessage, Set set)
    {
        double value = 0.0;
        if (!single(value))
            return false;
        // Zero is what separates the two cases: refused when strictlyPositive, accepted otherwise.
        // A value that is not a number fails both comparisons and is refused.
        const bool accepted = strictlyPositive ? value > 0.0 : value >= 0.0;
        // set runs only for an accepted value, so a refused one leaves the setting as it was.
        if (accepted)
            set(value);
        else
            parser_.errorStream() << pMessage;
        // True for a refused value as well: false is kept for the item count, and read finds the
        // message through errorOccurred.
        return true;
    }

    bool readLine()
    {
        // The tokeniser is made to convert text to lower case, so the keywords compared here are
        // written in lower case.
        const string& keyword = token(0);
        if (UtlTokeniserParser::match(keyword, "lookahead_time"))
            return realLine(true, "Lookahead time must be greater than zero",
                            [&](double v) { space_.setLookaheadTime(v); });
        if (UtlTokeniserParser::match(keyword, "circle_obstacle_threshold"))
            return realLine(false, "circle_obstacle_threshold must not be negative",
                            [&](double v) { space_.setCircleObstacleThreshold(static_cast<float>(v)); });
        if (UtlTokeniserParser::match(keyword, "barrier_obstacle_threshold"))
            return realLine(false, "barrier_obstacle_threshold must not be negative",
                            [&](double v) { space_.setBarrierObstacleThreshold(static_cast<float>(v)); });
        if (UtlTokeniserParser::match(keyword, "group_separation_threshold"))
            return realLine(false, "group_separation_threshold must not be negative",
                            [&](double v) { space_.setGroupSeparationThreshold(static_cast<float>(v)); });
        if (UtlTokeniserParser::match(keyword, "max_major_evade_angle"))
            return evadeAngle();
        if (UtlTokeniserParser::match(keyword, "max_local_intersects_per_iteration"))
            return localIntersects();
        if (UtlTokeniserParser::match(keyword, "move_out_of_way_threshold"))
            return realLine(false, "move_out_of_way_threshold must not be negative",
                            [&](double v) { space_.setMoveOutOfWayThreshold(static_cast<float>(v)); });
        if (UtlTokeniserParser::match(keyword, "range_chase_escape_factor"))
            return realLine(false, "range_chase_escape_factor must not be negative",
                            [&](double v) { impl_.rangeChaseEscapeFactor(static_cast<float>(v)); });
        if (UtlTokeniserParser::match(keyword, "move_out_of_way_wait_time"))
            return realLine(false, "move_out_of_way_wait_time must not be negative",
                            [&](double v) { space_.setMoveOutOfWayWaitTime(v); });
        if (UtlTokeniserParser::match(keyword, "fluid_attributes"))
            return fluidAttributes();
        if (UtlTokeniserParser::match(keyword, "tallest_actor"))
            return realLine(true, "tallest_actor size must be strictly positive",
                            [&](double v) { space_.clearanceTable().tallestActor(static_cast<float>(v)); });
        if (UtlTokeniserParser::match(keyword, "actor_clearances"))
            return actorClearances();
        // An unknown keyword counts as an error and stops the reading; it is not skipped.
        parser_.errorStream() << "Unrecognised keyword '" << keyword << "'";
        return true;
    }

    bool evadeAngle()
    {
        double degrees = 0.0;
        if (!single(degrees))
            return false;
        // The angle is given in degrees but kept as its cosine: 60 becomes 0.5 and 180 becomes -1.
        // A larger angle therefore gives a smaller stored value, which matters when comparing
        // against it.
        if (degrees >= 0.0 && degrees <= 180.0)
            impl_.maxMajorEvadeCosine(static_cast<float>(std::cos(degrees * std::numbers::pi / 180.0)));
        else
            parser_.errorStream() << "max_major_evade_angle must be between 0 and 180";
        return true;
    }

    bool localIntersects()
    {
        if (!parser_.checkItemCount(tokeniser_, 2, 2))
            return false;
        const std::int32_t value = navLeadingInteger(token(1));
        // Zero is refused along with negative numbers, so the stored limit allows at least one.
        if (value > 0)
            impl_.maxLocalIntersectsPerIteration(value);
        else
            parser_.errorStream() << "max_local_intersects_per_iteration must be greater than 0";
        return true;
    }

    bool fluidAttributes()
    {
        if (!parser_.checkItemCount(tokeniser_, 2, MAX_ITEMS))
            return false;
        const UtlAttributeMaskSet& attributes = W4dManager::instance().attributeMaskSet();
        // Gathered locally and stored only after every name has been found, so one unknown name
        // leaves the space's fluid attributes unchanged. Names with masks 1 and 4 give 5.
        std::uint32_t mask = 0;
        for (std::size_t i = 1; i < tokeniser_.tokens().size(); ++i)
        {
            if (!attributes.isNameDefined(token(i)))
            {
                parser_.errorStream() << "Unknown attribute: '" << token(i) << "'";
                // Returns true although the line failed: the message is already in the error
                // stream, where read looks for it.
                return true;
            }
            mask |= attributes.mask(token(i));
        }
        space_.setFluidAttributes(mask);
        return true;
    }

    bool actorClearances()
    {
        if (!parser_.checkItemCount(tokeniser_, 2, MAX_ITEMS))
            return false;
        // Collected here first, so that a bad size anywhere in the line leaves the clearance table
        // untouched.
        ctl_vector<float> sizes;
        for (std::size_t i = 1; i < tokeniser_.tokens().size(); ++i)
        {
            const double value = real(i);
            // Written as a negation so that a value that is not a number is refused too.
            if (!(value > 0.0))
            {
                parser_.errorStream() << "clearance size must be strictly positive";
                return true;
            }
            const float size = static_cast<float>(value);
            if (!sizes.empty() && !(size > sizes.back()))
            {
                parser_.errorStream() << "clearance sizes must be in ascending order";
                return true;
            }
            sizes.push_back(size);
        }
        space_.clearanceTable().sizes(sizes);
        return true;
    }

    UtlLineTokeniser& tokeniser_;
    NavManager& space_;
    NavManagerImpl& impl_;
    UtlTokeniserParser parser_;
};
} // namespace

// True means that the settings were read without error or that there was no file to read; false
// means that an error stopped the reading.
bool readNavigationConfig(const SysPathName& path, NavManager& space)
{
    // A missing file is no error and leaves the settings as they are. When a meta file is in use
    // the disk is not checked, and the result of opening decides instead.
    if (!SysMetaFile::useMetaFile() && !path.existsAsFile())
        return true;
    const std::unique_ptr<std::istream> pIn = sysOpenDataFile(path);
    if (!pIn || !pIn->good())
        return true;
    // Reads from the stream pIn owns, so pIn has to be declared first and outlive it.
    UtlLineTokeniser tokeniser(*pIn, path, UtlLineTokeniser::CONVERT_TO_LOWER_CASE);
    return NavConfigReader(tokeniser, space).read();
}
