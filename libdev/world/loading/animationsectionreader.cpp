/*
 * Parses one animation section of a text file into a W4dEntityAnimation and adds it to an entity's
 * animation table. Control runs from readInto to readAnimation, which takes the header line and
 * then passes each body line to readMeshGroup or readAnimationLine; the latter picks a reader by
 * the first word. Those readers work on a shared line tokeniser that moves forward only, so each
 * must leave it exactly where its caller expects. Plan and link list readers stop on their closing
 * brace, while entry readers go past theirs. Options from a header line travel through the members
 * delay_ and overrideCount_ and are copied to the finished entry.
 */
#include "world/loading/animationsectionreader.hpp"

#include "containers/countedptr.hpp"
#include "containers/nb_vector.hpp"
#include "maths/point3d.hpp"
#include "maths/vec3.hpp"
#include "motion/acceleratinginterval.hpp"
#include "motion/acceleratingintervalscalarplan.hpp"
#include "motion/linearscalarplan.hpp"
#include "motion/linearvector3dplan.hpp"
#include "render/colour.hpp"
#include "system/pathname.hpp"
#include "utility/linetokeniser.hpp"
#include "utility/pooledstring.hpp"
#include "utility/stringset.hpp"
#include "utility/textutilities.hpp"
#include "world/animationdata.hpp"
#include "world/animationtable.hpp"
#include "world/compositemotiondata.hpp"
#include "world/entity.hpp"
#include "world/generalscaleplans.hpp"
#include "world/lightdata.hpp"
#include "world/loading/keyframefilereader.hpp"
#include "world/manager.hpp"
#include "world/scaleplan.hpp"
#include "world/visibilityplan.hpp"

#include <cctype>
#include <charconv>
#include <cmath>
#include <memory>
#include <ostream>

// Converts by std::from_chars, which does not depend on the locale but accepts neither leading
// white space nor a plus sign, so both are skipped first. Text after the number is ignored: "
// +1.5s" gives 1.5.
double w4dTextToDouble(std::string_view text)
{
    const char* first = text.data();
    const char* last = first + text.size();
    while (first != last && std::isspace(static_cast<unsigned char>(*first)))
        ++first;
    if (first != last && *first == '+')
        ++first;
    double value = 0.0;
    const std::from_chars_result result = std::from_chars(first, last, value);
    // from_chars reads words such as "inf" and "nan" as numbers, hence the isfinite test.
    // Unreadable and out-of-range text also comes back as 0.0, so a caller can't tell it from a
    // written zero; callers that need a positive number catch both with one test.
    return result.ec == std::errc() && std::isfinite(value) ? value : 0.0;
}

// Works like w4dTextToDouble, but parsing stops at the first character that is not a digit, so
// "2.9" gives 2. A number too large for 32 bits, such as 3000000000, gives 0, as does text with no
// number.
std::int32_t w4dTextToInt(std::string_view text)
{
    const char* first = text.data();
    const char* last = first + text.size();
    while (first != last && std::isspace(static_cast<unsigned char>(*first)))
        ++first;
    if (first != last && *first == '+')
        ++first;
    std::int32_t value = 0;
    const std::from_chars_result result = std::from_chars(first, last, value);
    return result.ec == std::errc() ? value : 0;
}

namespace
{
using Tokens = UtlLineTokeniser::Tokens;

// False at end of file as well as on an ordinary line, because there is no token to look at then.
// A loop that runs until this is true must therefore test finished() itself, or it would go on
// after the last line.
bool isClosing(const UtlLineTokeniser& tokeniser)
{
    return !tokeniser.finished() && tokeniser.tokens()[0] == "}";
}

// An identifier: a letter or "_", then letters, digits or "_".
bool isIdentifier(const string& name)
{
    if (name.empty() || !(std::isalpha(static_cast<unsigned char>(name[0])) || name[0] == '_'))
        return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
            return false;
    return true;
}

// Frees entries that are still held as raw pointers because nothing has taken them over yet.
// Clearing the vector afterwards keeps the deleted pointers from being used again.
template <class T>
void deleteEntries(ctl_vector<T*>& entries)
{
    for (T* pEntry : entries)
        delete pEntry;
    entries.clear();
}
} // namespace

W4dAnimationSectionReader::W4dAnimationSectionReader(W4dEntity* pEntity) : pEntity_(pEntity)
{
}

// Returns false in every case, so that a parsing step can report and give up in one statement,
// "return fail(...)". The message is written before reportError is called with the tokeniser.
bool W4dAnimationSectionReader::fail(const UtlLineTokeniser& tokeniser, std::string_view message)
{
    errorStream() << message;
    reportError(tokeniser);
    return false;
}

// Adds the closing quote itself, so the message passed in has to end with an opening one:
// "Unrecognised keyword '" with the item "foo" prints as "Unrecognised keyword 'foo'".
bool W4dAnimationSectionReader::fail(const UtlLineTokeniser& tokeniser, std::string_view message,
                                     std::string_view item)
{
    errorStream() << message << item << "'";
    reportError(tokeniser);
    return false;
}

// Expects the tokeniser to be on the animation's header line. The entity is changed only after the
// whole section has been read, so a failed section leaves its table as it was.
bool W4dAnimationSectionReader::readInto(UtlLineTokeniser& tokeniser, W4dEntity* pEntity)
{
    W4dAnimationSectionReader reader(pEntity);
    W4dEntityAnimation* pAnimation = nullptr;
    if (!reader.readAnimation(tokeniser, &pAnimation))
        return false;
    // The table is made on demand, so an entity gets one only once it has an animation to put
    // there.
    if (!pEntity->hasAnimations())
        pEntity->animations(W4dEntity::AnimationTablePtr(new W4dAnimationTable()));
    (*pEntity->animations())->add(pAnimation);
    return true;
}

// Reads the header "keyword name options", then the body up to its closing brace. *ppAnimation is
// written only on success, and the caller then has to take over the raw pointer.
bool W4dAnimationSectionReader::readAnimation(UtlLineTokeniser& tokeniser, W4dEntityAnimation** ppAnimation)
{
    // A copy, not a reference: the tokeniser moves on to other lines below, and the name in
    // header[1] is still needed for the end-of-file message.
    const Tokens header = tokeniser.tokens();
    if (header.size() < 2)
        return fail(tokeniser, "Animation name expected");
    // The unique_ptr deletes the half-built animation on every early return; release() gives it up
    // only when the closing brace has been reached.
    std::unique_ptr<W4dEntityAnimation> pAnimation(new W4dEntityAnimation(header[1]));
    for (std::size_t i = 2; i < header.size(); ++i)
    {
        const string& item = header[i];
        if (match(item, "auto"))
            pAnimation->autoPlay(true);
        else if (match(item, "use_copy"))
            pAnimation->useCopy(true);
        else if (match(item, "use_copy_child"))
        {
            // use_copy_child implies use_copy, so a file needs to name only the stronger of the
            // two.
            pAnimation->useCopy(true);
            pAnimation->useCopyChild(true);
        }
        else if (match(item, "repeat"))
        {
            if (i + 1 >= header.size())
                return fail(tokeniser, "Repeat count expected");
            const std::int32_t n = w4dTextToInt(header[++i]);
            // A count that is not a number converts to 0 and is refused here too. The test also
            // has to come before the cast to unsigned, which would turn a negative count into a
            // huge one.
            if (n <= 0)
                return fail(tokeniser, "Repeat count must be greater than 1");
            pAnimation->repetitions(static_cast<std::uint32_t>(n));
        }
        else
            return fail(tokeniser, "Unrecognised keyword '", item);
    }
    if (!checkOpenBrace(tokeniser))
        return false;

    while (true)
    {
        if (tokeniser.finished())
            return fail(tokeniser, "End of file inside animation '", header[1]);
        const string& first = tokeniser.tokens()[0];
        if (first == "}")
        {
            // Steps past the brace so that the tokeniser is left on whatever follows the
            // animation.
            tokeniser.parseNextLine();
            break;
        }
        if (match(first, "mesh") || match(first, "meshes"))
        {
            if (!readMeshGroup(tokeniser, *pAnimation))
                return false;
            // The group reader has already stored its entries in the animation and moved past its
            // own brace, so there is no single entry to add for this line.
            continue;
        }
        W4dAnimationData* pEntry = nullptr;
        if (!readAnimationLine(tokeniser, false, &pEntry))
            return false;
        pAnimation->addData(pEntry);
    }
    *ppAnimation = pAnimation.release();
    return true;
}

// Reads a line of mesh names and a block of entries that apply to them. The entries are collected
// first and handed to the animation together with the names in one call, so a group that fails
// part way adds nothing.
bool W4dAnimationSectionReader::readMeshGroup(UtlLineTokeniser& tokeniser, W4dEntityAnimation& animation)
{
    // Copied because the names are still wanted while the tokeniser moves on.
    const Tokens line = tokeniser.tokens();
    if (line.size() < 2)
        return fail(tokeniser, "Mesh names expected");
    ctl_vector<UtlPooledString> names;
    names.reserve(line.size() - 1);
    UtlStringSet& nameSet = W4dManager::instance().nameSet();
    for (std::size_t i = 1; i < line.size(); ++i)
    {
        const UtlPooledString name = nameSet.insert(line[i]);
        W4dEntity* pLink = nullptr;
        // Names are checked against the links only for a composite entity; for others they are
        // accepted as written. pLink merely receives the result of the lookup and is not used.
        if (pEntity_->isComposite() && !pEntity_->findLinkByPooledName(name, &pLink))
        {
            errorStream() << "Mesh '" << line[i] << "' not found (possibly case is wrong?)";
            reportError(tokeniser);
            return false;
        }
        names.push_back(name);
    }
    if (!checkOpenBrace(tokeniser))
        return false;
    ctl_vector<W4dAnimationData*> entries;
    while (!isClosing(tokeniser))
    {
        W4dAnimationData* pEntry = nullptr;
        // The finished() test must come first, since readAnimationLine looks at the first token at
        // once. Entries read so far belong to this function until animation.add, so they are
        // deleted on failure. If readAnimationLine failed with lines still left, it has already
        // reported the reason and no second message is given.
        if (tokeniser.finished() || !readAnimationLine(tokeniser, true, &pEntry))
        {
            deleteEntries(entries);
            return tokeniser.finished() ? fail(tokeniser, "End of file inside mesh group") : false;
        }
        entries.push_back(pEntry);
    }
    tokeniser.parseNextLine();
    animation.add(entries, names);
    return true;
}

// Chooses a reader by the line's first word and completes the entry it returns. *ppEntry is set
// only on success; from then on the caller is responsible for the new object.
bool W4dAnimationSectionReader::readAnimationLine(UtlLineTokeniser& tokeniser, bool inMeshGroup,
                                                  W4dAnimationData** ppEntry)
{
    const string first = tokeniser.tokens()[0];
    bool result = false;
    W4dAnimationData* pEntry = nullptr;
    if (match(first, "uv"))
        result = readUV(tokeniser, &pEntry);
    else if (match(first, "visibility"))
        result = readVisibility(tokeniser, &pEntry);
    else if (match(first, "scale"))
        result = readScale(tokeniser, &pEntry);
    else if (match(first, "material"))
        result = readMaterial(tokeniser, &pEntry);
    else if (match(first, "sound"))
        result = readSound(tokeniser, &pEntry);
    else if (match(first, "emitter"))
        result = readEmitter(tokeniser, &pEntry);
    else if (match(first, "light"))
        result = readLight(tokeniser, &pEntry);
    else if (match(first, "mesh_alpha"))
        result = readMeshAlpha(tokeniser, &pEntry);
    else if (match(first, "imported"))
    {
        // Refused before the block is read, so no keyframe file is opened for an entry that can't
        // be used.
        if (inMeshGroup)
            return fail(tokeniser, "'imported' animation not allowed in mesh group");
        result = readImported(tokeniser, &pEntry);
    }
    else
        return fail(tokeniser, "Unrecognised animation type '", first);
    if (!result)
        return false;
    // The readers return only the entry; its delay and repeat count are whatever the latest
    // readOptions call left in the two members. They have to be copied here, before another line
    // is read and overwrites them.
    pEntry->startOffset(delay_);
    pEntry->repetitions(overrideCount_);
    *ppEntry = pEntry;
    return true;
}

// Parses keyword and value pairs from firstItem to the end of the current line. For "sound delay
// 1.5 override_repeat 3" with firstItem 1, delay_ becomes 1.5 and overrideCount_ 3. It must run
// before the tokeniser leaves the header line, which is why callers invoke it ahead of
// checkOpenBrace.
bool W4dAnimationSectionReader::readOptions(UtlLineTokeniser& tokeniser, std::size_t firstItem)
{
    // Reset on every call, so that options from an earlier entry do not carry over to one that
    // gives none.
    delay_ = 0.0;
    overrideCount_ = 0;
    const Tokens& items = tokeniser.tokens();
    for (std::size_t i = firstItem; i < items.size(); ++i)
    {
        if (match(items[i], "delay"))
        {
            if (i + 1 >= items.size())
                return fail(tokeniser, "Delay time expected");
            // The increment consumes the value, so the loop goes on with the next keyword and does
            // not take the number for one.
            delay_ = w4dTextToDouble(items[++i]);
        }
        else if (match(items[i], "override_repeat"))
        {
            if (i + 1 >= items.size())
                return fail(tokeniser, "Repeat count expected");
            std::uint32_t n = 0;
            // Returns without calling fail, unlike the branches around it, as parseUnsigned is
            // given the tokeniser and the item to deal with.
            if (!parseUnsigned(tokeniser, ++i, n))
                return false;
            overrideCount_ = n;
        }
        else
            return fail(tokeniser, "Unrecognised keyword: '", items[i]);
    }
    return true;
}

namespace
{
// The colour of comma-separated values between brackets at the item, each 0 to 255.
bool colourItems(const Tokens& items, std::size_t p, std::size_t nValues, float* pValues, const char** pMessage)
{
    // Brackets and commas are tokens of their own: n values, n - 1 commas and 2 brackets make 2n +
    // 1. For "(0, 255, 128)" that is 7, with values at p + 1, p + 3 and p + 5, commas at p + 2 and
    // p + 4, and the closing bracket at p + 6. Checking the size first keeps all the indexing
    // below within the line.
    const std::size_t n = 2 * nValues + 1;
    if (items.size() < p + n)
    {
        *pMessage = nValues == 3 ? "Expecting form eg (0, 255, 128)" : "Expecting form eg (0, 255, 128, 124)";
        return false;
    }
    if (items[p] != "(")
    {
        *pMessage = "'(' expected";
        return false;
    }
    for (std::size_t k = 1; k < nValues; ++k)
        if (items[p + 2 * k] != ",")
        {
            *pMessage = "',' expected";
            return false;
        }
    if (items[p + n - 1] != ")")
    {
        *pMessage = "')' expected";
        return false;
    }
    for (std::size_t k = 0; k < nValues; ++k)
    {
        const double value = w4dTextToDouble(items[p + 1 + 2 * k]);
        if (value < 0.0 || value > 255.0)
        {
            *pMessage = "Colour values must be in the range 0 through 255";
            return false;
        }
        // Scales from the file's 0 to 255 to the 0 to 1 used by RenColour: 255 becomes 1.0 and 51
        // becomes 0.2.
        pValues[k] = static_cast<float>(value / 255.0);
    }
    return true;
}
} // namespace

// Takes 7 tokens starting at item and sets alpha to 1. The colour is written only when the whole
// form is valid.
bool W4dAnimationSectionReader::readColour(UtlLineTokeniser& tokeniser, std::size_t item, RenColour* pColour)
{
    float v[3];
    const char* message = "";
    if (!colourItems(tokeniser.tokens(), item, 3, v, &message))
        return fail(tokeniser, message);
    *pColour = RenColour(v[0], v[1], v[2], 1.0f);
    return true;
}

// The four-value form takes 9 tokens, the last value being alpha on the same 0 to 255 scale as the
// others.
bool W4dAnimationSectionReader::readColourAlpha(UtlLineTokeniser& tokeniser, std::size_t item, RenColour* pColour)
{
    float v[4];
    const char* message = "";
    if (!colourItems(tokeniser.tokens(), item, 4, v, &message))
        return fail(tokeniser, message);
    *pColour = RenColour(v[0], v[1], v[2], v[3]);
    return true;
}

// The token at item names the kind of plan, and a block of lines such as "0 to 1 time 2" follows.
// Times count from the start of the plan and are not durations. On success the tokeniser is left
// on the plan's closing brace, and the caller has to step past it.
bool W4dAnimationSectionReader::readScalarPlan(UtlLineTokeniser& tokeniser, std::size_t item,
                                               CtlCountedPtr<PhysScalarPlan>* pPlan)
{
    const string kind = tokeniser.tokens()[item];
    const bool linear = match(kind, "linear");
    if (!linear && !match(kind, "accelerated"))
        return fail(tokeniser, "Unrecognised keyword '", kind);
    if (!checkOpenBrace(tokeniser))
        return false;

    ctl_vector<float> times;
    ctl_vector<float> values;
    ctl_vector<PhysAcceleratingInterval> intervals;
    double previousTime = 0.0;
    float previousEnd = 0.0f;
    bool firstLine = true;
    while (!isClosing(tokeniser))
    {
        if (tokeniser.finished())
            return fail(tokeniser, "End of file inside plan");
        const Tokens& line = tokeniser.tokens();
        if (linear)
        {
            if (!checkItemCount(tokeniser, 5, 5))
                return false;
        }
        else if (line.size() != 5 && line.size() != 7)
            return fail(tokeniser, "5 or 7 items expected");
        if (!match(line[1], "to"))
            return fail(tokeniser, "2nd item should be 'to'");
        if (!match(line[3], "time"))
            return fail(tokeniser, "4th item should be 'time'");
        const float start = static_cast<float>(w4dTextToDouble(line[0]));
        const float end = static_cast<float>(w4dTextToDouble(line[2]));
        const double t = w4dTextToDouble(line[4]);
        // A linear plan may repeat a time, which expresses a sudden change of value. An
        // accelerated one may not, because the length of the interval is a divisor below and must
        // be above zero.
        if (linear ? t < previousTime : t <= previousTime)
            return fail(tokeniser, "Times must be in ascending order from zero");
        if (linear)
        {
            // Only the first line stores its start value, so values stays one longer than times:
            // values[0] belongs to time zero and values[k + 1] to times[k].
            if (firstLine)
                values.push_back(start);
            else if (start != previousEnd)
            {
                // A line that doesn't start where the last one ended becomes a jump, made of two
                // values at one time. "0 to 1 time 2" followed by "5 to 6 time 3" gives values 0,
                // 1, 5, 6 and times 2, 2, 3.
                times.push_back(static_cast<float>(previousTime));
                values.push_back(start);
            }
            times.push_back(static_cast<float>(t));
            values.push_back(end);
        }
        else
        {
            // Turns the running time into this interval's own length: a line ending at time 5
            // after one ending at 2 lasts 3.
            const double d = t - previousTime;
            double acceleration = 0.0;
            if (line.size() == 7)
            {
                // "rate" gives the acceleration directly. "pace" is relative: 1 stands for the
                // acceleration that covers the distance from rest in the given time, 2s / d². For
                // "0 to 8 time 2 pace 1" that is 2 * 8 / 4 = 4, and half of 4 times 2² is indeed
                // 8. With neither word the acceleration is 0, which means constant speed.
                const double value = w4dTextToDouble(line[6]);
                if (match(line[5], "rate"))
                    acceleration = value;
                else if (match(line[5], "pace"))
                    acceleration = 2.0 * (end - start) / (d * d) * value;
                else
                    return fail(tokeniser, "6th item should be 'rate'");
            }
            intervals.push_back(PhysAcceleratingInterval(start, end, static_cast<float>(acceleration), d));
        }
        previousTime = t;
        previousEnd = end;
        firstLine = false;
        tokeniser.parseNextLine();
    }
    if (linear)
        *pPlan = CtlCountedPtr<PhysScalarPlan>(new PhysLinearScalarPlan(times, values));
    else
        *pPlan = CtlCountedPtr<PhysScalarPlan>(new PhysAcceleratingIntervalScalarPlan(intervals));
    return true;
}

// The vector counterpart of readScalarPlan, with the same running times and the same stop on the
// closing brace, but it accepts only the linear kind.
bool W4dAnimationSectionReader::readVectorPlan(UtlLineTokeniser& tokeniser, std::size_t item,
                                               CtlCountedPtr<PhysVector3dPlan>* pPlan)
{
    const string kind = tokeniser.tokens()[item];
    if (!match(kind, "linear"))
        return fail(tokeniser, "Unrecognised keyword '", kind);
    if (!checkOpenBrace(tokeniser))
        return false;
    ctl_nb_vector<double> times;
    ctl_nb_vector<MexVec3> points;
    double previousTime = 0.0;
    MexVec3 previousEnd;
    bool firstLine = true;
    while (!isClosing(tokeniser))
    {
        if (tokeniser.finished())
            return fail(tokeniser, "End of file inside plan");
        // A coordinate such as "(1, 2, 3)" is 7 tokens, so a line is 7 + "to" + 7 + "time" + the
        // time = 17. This puts the second coordinate at item 8 and the time at item 16.
        if (!checkItemCount(tokeniser, 17, 17))
            return false;
        const Tokens& line = tokeniser.tokens();
        if (!match(line[7], "to"))
            return fail(tokeniser, "8th item should be 'to'");
        if (!match(line[15], "time"))
            return fail(tokeniser, "16th item should be 'time'");
        MexPoint3d from;
        MexPoint3d to;
        if (!parse3dCoordinate(tokeniser, 0, from) || !parse3dCoordinate(tokeniser, 8, to))
            return false;
        const double t = w4dTextToDouble(line[16]);
        if (t < previousTime)
            return fail(tokeniser, "Times must be in ascending order from zero");
        const MexVec3 start(from.x(), from.y(), from.z());
        const MexVec3 end(to.x(), to.y(), to.z());
        // points stays one longer than times, as in the scalar plan. A later line adds its own
        // start only if some axis differs from the previous end by at least 0.0001; smaller gaps
        // count as rounding in the file and the previous end is kept. A real gap is stored as a
        // second point at the same time, which makes a jump.
        if (firstLine)
            points.push_back(start);
        else if (std::fabs(start.x() - previousEnd.x()) >= 0.0001f || std::fabs(start.y() - previousEnd.y()) >= 0.0001f ||
                 std::fabs(start.z() - previousEnd.z()) >= 0.0001f)
        {
            times.push_back(previousTime);
            points.push_back(start);
        }
        times.push_back(t);
        points.push_back(end);
        previousTime = t;
        previousEnd = end;
        firstLine = false;
        tokeniser.parseNextLine();
    }
    *pPlan = CtlCountedPtr<PhysVector3dPlan>(new PhysLinearVector3dPlan(times, points));
    return true;
}

// Reads the starting state and the toggle times first and builds the plan afterwards, so the
// "start" line may stand before or after the "toggle" lines, and several toggle lines add up to
// one list.
bool W4dAnimationSectionReader::readVisibility(UtlLineTokeniser& tokeniser, W4dAnimationData** ppEntry)
{
    if (!readOptions(tokeniser, 1) || !checkOpenBrace(tokeniser))
        return false;
    bool startGiven = false;
    bool visible = true;
    ctl_vector<double> toggles;
    while (!isClosing(tokeniser))
    {
        if (tokeniser.finished())
            return fail(tokeniser, "End of file inside visibility block");
        const Tokens& line = tokeniser.tokens();
        if (match(line[0], "start"))
        {
            if (!checkItemCount(tokeniser, 2, 2))
                return false;
            if (match(line[1], "on"))
                visible = true;
            else if (match(line[1], "off"))
                visible = false;
            else
                return fail(tokeniser, "'off' or 'on' expected");
            startGiven = true;
        }
        else if (match(line[0], "toggle"))
        {
            if (line.size() < 3)
                return fail(tokeniser, "At least 3 items expected");
            if (!match(line[1], "times"))
                return fail(tokeniser, "'times' expected");
            for (std::size_t i = 2; i < line.size(); ++i)
            {
                const double t = w4dTextToDouble(line[i]);
                // Unreadable text converts to 0.0 and is refused by the same test. Time zero
                // itself is not a toggle, since the "start" clause sets the state there.
                if (!(t > 0.0))
                    return fail(tokeniser, "Times must be in ascending order from 0.0");
                toggles.push_back(t);
            }
        }
        else
            return fail(tokeniser, "Unrecognised keyword '", line[0]);
        tokeniser.parseNextLine();
    }
    if (!startGiven)
        return fail(tokeniser, "'start' clause missing");
    tokeniser.parseNextLine();
    CtlCountedPtr<W4dVisibilityPlan> plan(new W4dVisibilityPlan(visible));
    // Each time flips the state left by the one before. "start off" with "toggle times 1 2.5"
    // gives off, then on at 1, then off at 2.5.
    for (const double t : toggles)
    {
        visible = !visible;
        plan->add(visible, t);
    }
    *ppEntry = new W4dVisibilityAnimationData(plan);
    return true;
}

// The block holds exactly one "values" clause with a nested plan. The subtype on the header line
// decides its form: a single number for "uniform", a coordinate for "variated".
bool W4dAnimationSectionReader::readScale(UtlLineTokeniser& tokeniser, W4dAnimationData** ppEntry)
{
    if (tokeniser.tokens().size() < 2)
        return fail(tokeniser, "scale type keyword expected (eg 'uniform')");
    // Options start at item 2 here because item 1 is the subtype, which readOptions would reject
    // as an unknown keyword.
    if (!readOptions(tokeniser, 2))
        return false;
    const string kind = tokeniser.tokens()[1];
    const bool uniform = match(kind, "uniform");
    if (!uniform && !match(kind, "variated"))
        return fail(tokeniser, "Unrecognised scale animation subtype '", kind);
    if (!checkOpenBrace(tokeniser))
        return false;
    if (tokeniser.finished())
        return fail(tokeniser, "'values' keyword expected");
    if (!checkItemCount(tokeniser, 2, 2))
        return false;
    if (!match(tokeniser.tokens()[0], "values"))
        return fail(tokeniser, "'values' keyword expected");
    CtlCountedPtr<W4dScalePlan> plan;
    if (uniform)
    {
        CtlCountedPtr<PhysScalarPlan> values;
        if (!readScalarPlan(tokeniser, 1, &values))
            return false;
        plan = CtlCountedPtr<W4dScalePlan>(new W4dGeneralUniformScalePlan(values));
    }
    else
    {
        CtlCountedPtr<PhysVector3dPlan> values;
        if (!readVectorPlan(tokeniser, 1, &values))
            return false;
        plan = CtlCountedPtr<W4dScalePlan>(new W4dGeneralNonUniformScalePlan(values));
    }
    // Two braces close in a row: this steps past the plan's, on which the plan reader stopped, so
    // that the next check looks at the brace of the scale block.
    tokeniser.parseNextLine();
    if (!checkCloseBrace(tokeniser))
        return false;
    *ppEntry = new W4dScaleAnimationData(plan);
    return true;
}

// Clauses may come in any order, and "max lod" may be left out, in which case the last level is 0.
bool W4dAnimationSectionReader::readMeshAlpha(UtlLineTokeniser& tokeniser, W4dAnimationData** ppEntry)
{
    if (!readOptions(tokeniser, 1) || !checkOpenBrace(tokeniser))
        return false;
    CtlCountedPtr<PhysScalarPlan> plan;
    std::uint32_t lastLOD = 0;
    while (!isClosing(tokeniser))
    {
        if (tokeniser.finished())
            return fail(tokeniser, "End of file inside mesh_alpha block");
        const Tokens& line = tokeniser.tokens();
        if (match(line[0], "values"))
        {
            if (!checkItemCount(tokeniser, 2, 2) || !readScalarPlan(tokeniser, 1, &plan))
                return false;
        }
        else if (match(line[0], "max"))
        {
            if (line.size() < 2 || !match(line[1], "lod"))
                return fail(tokeniser, "'lod' expected");
            if (line.size() == 2)
                return fail(tokeniser, "lod value expected");
            const std::int32_t n = w4dTextToInt(line[2]);
            if (n <= 0)
                return fail(tokeniser, "lod value > 0 expected");
            // The file gives a number of levels counted from 1, the entry takes the last index
            // counted from 0: "max lod 3" gives 2. Having refused zero and less above keeps the
            // subtraction from wrapping round in the unsigned type.
            lastLOD = static_cast<std::uint32_t>(n - 1);
        }
        else
            return fail(tokeniser, "Unrecognised keyword '", line[0]);
        tokeniser.parseNextLine();
    }
    // The plan has to be present before going on, because its duration is read below to set the
    // length of the entry.
    if (!plan.isSet())
        return fail(tokeniser, "'values' clause missing");
    if (!checkCloseBrace(tokeniser))
        return false;
    *ppEntry = new W4dMeshAlphaAnimationData(plan->duration(), lastLOD, plan);
    return true;
}

// The length of a sound may be given as a loop count or as a time, but not both; whichever comes
// second in the file is refused, whatever the order.
bool W4dAnimationSectionReader::readSound(UtlLineTokeniser& tokeniser, W4dAnimationData** ppEntry)
{
    if (!readOptions(tokeniser, 1) || !checkOpenBrace(tokeniser))
        return false;
    string name;
    std::uint32_t loops = 1;
    double time = 0.0;
    bool loopsGiven = false;
    bool timeGiven = false;
    while (!isClosing(tokeniser))
    {
        if (tokeniser.finished())
            return fail(tokeniser, "End of file inside sound block");
        const Tokens& line = tokeniser.tokens();
        if (match(line[0], "id"))
        {
            if (!checkItemCount(tokeniser, 2, 2))
                return false;
            name = line[1];
        }
        else if (match(line[0], "loops"))
        {
            if (!checkItemCount(tokeniser, 2, 2))
                return false;
            if (timeGiven)
                return fail(tokeniser, "'loops' and 'time' cannot appear together");
            const std::int32_t n = w4dTextToInt(line[1]);
            if (n < 0)
                return fail(tokeniser, "Loop count must not be negative or zero!");
            loops = static_cast<std::uint32_t>(n);
            loopsGiven = true;
        }
        else if (match(line[0], "time"))
        {
            if (!checkItemCount(tokeniser, 2, 2))
                return false;
            if (loopsGiven)
                return fail(tokeniser, "'loops' and 'time' cannot appear together");
            time = w4dTextToDouble(line[1]);
            if (!(time > 0.0))
                return fail(tokeniser, "Duration must be graeter than zero");
            timeGiven = true;
        }
        else
            return fail(tokeniser, "Unrecognised keyword '", line[0]);
        tokeniser.parseNextLine();
    }
    // Also catches a block without an "id" line, since the name is then still empty and an empty
    // name is no identifier.
    if (!isIdentifier(name))
        return fail(tokeniser, "Sound name is either not specifed or not a valid identifier!");
    tokeniser.parseNextLine();
    // The type of the second argument selects the constructor: a double is a duration, a
    // std::uint32_t a loop count. Changing the type of either variable could silently select the
    // other meaning.
    if (timeGiven)
        *ppEntry = new W4dSoundAnimationData(name, time);
    else if (loopsGiven)
        *ppEntry = new W4dSoundAnimationData(name, loops);
    else
        *ppEntry = new W4dSoundAnimationData(name);
    return true;
}

// Fills a W4dLightData clause by clause. No clause is mandatory, so whatever the block leaves out
// keeps the value set by the constructor. The unique_ptr frees the light if a clause fails.
bool W4dAnimationSectionReader::readLight(UtlLineTokeniser& tokeniser, W4dAnimationData** ppEntry)
{
    if (!readOptions(tokeniser, 1) || !checkOpenBrace(tokeniser))
        return false;
    std::unique_ptr<W4dLightData> pLight(new W4dLightData());
    bool timeGiven = false;
    while (!isClosing(tokeniser))
    {
        if (tokeniser.finished())
            return fail(tokeniser, "End of file inside light block");
        const Tokens& line = tokeniser.tokens();
        const string& word = line[0];
        if (match(word, "type"))
        {
            if (!checkItemCount(tokeniser, 2, 2))
                return false;
            if (!match(line[1], "point"))
                return fail(tokeniser, "Unrecognised light type: '", line[1]);
            pLight->lightType(W4dLightData::POINT);
        }
        else if (match(word, "scope"))
        {
            if (!checkItemCount(tokeniser, 2, 2))
                return false;
            // The index of the matching word is cast to LightScope below, so the order here must
            // be that of the enumerators, and a new scope needs the loop limit raised as well.
            static const char* const scopes[] = {"local", "domain", "domain_composite", "global", "dynamic"};
            int scope = -1;
            for (int k = 0; k < 5; ++k)
                if (match(line[1], scopes[k]))
                    scope = k;
            if (scope < 0)
                return fail(tokeniser, "Unrecognised light scope: '", line[1]);
            pLight->scope(static_cast<W4dLightData::LightScope>(scope));
        }
        else if (match(word, "mesh"))
        {
            if (!checkItemCount(tokeniser, 2, 2))
                return false;
            W4dEntity* pLink = nullptr;
            // As in a mesh group, the name is checked only when the entity is composite; otherwise
            // it is stored without a lookup.
            if (pEntity_->isComposite() && !pEntity_->findLink(line[1], &pLink))
                return fail(tokeniser, "Object has no mesh with specified name");
            pLight->dummyMesh(line[1]);
        }
        else if (match(word, "position") || match(word, "direction"))
        {
            MexPoint3d point;
            // The upper limit of 8 is the keyword plus the 7 tokens of a bracketed triple. The
            // lower one lets a short line through to the coordinate parser, which looks at the
            // form.
            if (!checkItemCount(tokeniser, 2, 8) || !parse3dCoordinate(tokeniser, 1, point))
                return false;
            if (match(word, "position"))
                pLight->position(point);
            else
                pLight->direction(MexVec3(point.x(), point.y(), point.z()));
        }
        else if (match(word, "colour"))
        {
            RenColour colour;
            if (!checkItemCount(tokeniser, 2, 8) || !readColour(tokeniser, 1, &colour))
                return false;
            pLight->colour(colour);
        }
        else if (match(word, "range"))
        {
            if (!checkItemCount(tokeniser, 2, 2))
                return false;
            const double range = w4dTextToDouble(line[1]);
            if (!(range > 0.0))
                return fail(tokeniser, "Range must be positive");
            pLight->range(static_cast<float>(range));
        }
        else if (match(word, "attenuation"))
        {
            if (!checkItemCount(tokeniser, 4, 4))
                return false;
            double a[3];
            for (int k = 0; k < 3; ++k)
            {
                a[k] = w4dTextToDouble(line[1 + k]);
                if (a[k] < 0.0)
                    return fail(tokeniser, "Attenuation values cannot be negative");
            }
            // The three terms share a total of at most 1: "0.5 0.25 0.25" is accepted, "0.5 0.5
            // 0.25" adds up to 1.25 and is refused.
            if (a[0] + a[1] + a[2] > 1.0)
                return fail(tokeniser, "Total of attenuation values must not exceed 1.0");
            pLight->attenuations(static_cast<float>(a[0]), static_cast<float>(a[1]), static_cast<float>(a[2]));
        }
        else if (match(word, "time"))
        {
            if (!checkItemCount(tokeniser, 2, 2))
                return false;
            const double t = w4dTextToDouble(line[1]);
            if (!(t > 0.0))
                return fail(tokeniser, "time must be positive");
            pLight->lifetime(t);
            timeGiven = true;
        }
        else if (match(word, "intensity"))
        {
            CtlCountedPtr<PhysScalarPlan> plan;
            if (!checkItemCount(tokeniser, 2, 8) || !readScalarPlan(tokeniser, 1, &plan))
                return false;
            pLight->intensityPlan(plan);
            // The plan's length serves as lifetime only if no time was given. An explicit time
            // wins in either order: one read earlier blocks this line, one read later overwrites
            // the value.
            if (!timeGiven)
                pLight->lifetime(plan->duration());
        }
        else
            return fail(tokeniser, "Unrecognised keyword '", word);
        tokeniser.parseNextLine();
    }
    tokeniser.parseNextLine();
    *ppEntry = pLight.release();
    return true;
}

// Shared by the "include" and "exclude" blocks, one link name to a line. It leaves the tokeniser
// on the closing brace, which the loop in readImported then steps past.
bool W4dAnimationSectionReader::readLinkList(UtlLineTokeniser& tokeniser, bool exclude, ctl_vector<string>* pNames,
                                             bool* pSingleFrames)
{
    if (!readOptions(tokeniser, 1) || !checkOpenBrace(tokeniser))
        return false;
    while (!isClosing(tokeniser))
    {
        if (tokeniser.finished())
            return fail(tokeniser, "End of file inside link list");
        const Tokens& line = tokeniser.tokens();
        // "single frames" is recognised by its two words and only in an exclude list; it sets a
        // flag and adds no name.
        if (exclude && line.size() == 2)
        {
            if (match(line[0], "single") && match(line[1], "frames"))
                *pSingleFrames = true;
        }
        else
        {
            W4dEntity* pLink = nullptr;
            // Names are looked up while the list is read, so a misspelt link is reported at its
            // own line and not later, when the keyframes are loaded.
            if (!pEntity_->findLink(line[0], &pLink))
            {
                errorStream() << "Link name " << line[0] << " not found for " << (exclude ? "excluded" : "included")
                              << " links";
                reportError(tokeniser);
                return false;
            }
            pNames->push_back(line[0]);
        }
        tokeniser.parseNextLine();
    }
    return true;
}

// Collects the settings of an "imported" block and then has W4dKeyframeFileReader build the motion
// data from another file. "file" and "name" are required; the rate is 25 frames per second unless
// "fps" is given.
bool W4dAnimationSectionReader::readImported(UtlLineTokeniser& tokeniser, W4dAnimationData** ppEntry)
{
    if (!readOptions(tokeniser, 1) || !checkOpenBrace(tokeniser))
        return false;
    // Keyframe files are found relative to the file being parsed, not to the working directory. If
    // directory() gives back the file's own pathname, that can't serve as a folder, so an empty
    // path is used instead.
    SysPathName directory = tokeniser.fileName().directory();
    if (directory.pathname() == tokeniser.fileName().pathname())
        directory = SysPathName();
    SysPathName path;
    bool fileGiven = false;
    string setName;
    bool nameGiven = false;
    double fps = 25.0;
    ctl_vector<string> included;
    ctl_vector<string> excluded;
    bool singleFrames = false;
    while (!isClosing(tokeniser))
    {
        if (tokeniser.finished())
            return fail(tokeniser, "End of file inside imported block");
        const Tokens& line = tokeniser.tokens();
        const string& word = line[0];
        if (match(word, "file"))
        {
            if (!checkItemCount(tokeniser, 2, 2))
                return false;
            // Starts again from the directory each time, so a second "file" line replaces the
            // first and is not appended to it.
            path = directory;
            path.combine(SysPathName(line[1]));
            if (!path.existsAsFile())
            {
                errorStream() << " File " << path.pathname() << " not found";
                reportError(tokeniser);
                return false;
            }
            fileGiven = true;
        }
        else if (match(word, "name"))
        {
            if (!checkItemCount(tokeniser, 2, 2))
                return false;
            setName = line[1];
            nameGiven = true;
        }
        else if (match(word, "fps"))
        {
            if (!checkItemCount(tokeniser, 2, 2))
                return false;
            fps = w4dTextToDouble(line[1]);
            if (!(fps > 0.0))
                return fail(tokeniser, "fps value must be graeter than zero");
        }
        else if (match(word, "include"))
        {
            if (!readLinkList(tokeniser, false, &included, &singleFrames))
                return false;
        }
        else if (match(word, "exclude"))
        {
            if (!readLinkList(tokeniser, true, &excluded, &singleFrames))
                return false;
        }
        else
            return fail(tokeniser, "Unrecognised keyword '", word);
        tokeniser.parseNextLine();
    }
    if (!fileGiven)
        return fail(tokeniser, "Animation filename expected");
    if (!nameGiven)
        return fail(tokeniser, "File internal animation name expected");
    // The whole block is consumed before the keyframe file is opened, so the tokeniser is already
    // past the closing brace when loading starts.
    tokeniser.parseNextLine();
    W4dKeyframeFileReader keyframes;
    W4dCompositeMotionData* pData = nullptr;
    // The excluded list goes before the included one. Both have the same type, so swapping them
    // would compile and reverse the choice of links.
    if (!keyframes.readAnimation(pEntity_, path, setName, fps, excluded, included, singleFrames, &pData))
    {
        // The section fails without a message of its own; the author still learns why.
        const string text = "Keyframe file " + string(path.pathname()) + ": " + keyframes.reason() + "\n";
        utlReportInformation(text.c_str());
        return false;
    }
    *ppEntry = pData;
    return true;
}
