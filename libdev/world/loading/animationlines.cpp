// The material, texture-coordinate and emitter lines of animation sections.
#include "world/loading/animationsectionreader.hpp"

#include "maths/eulerangles.hpp"
#include "maths/point2d.hpp"
#include "maths/transform3d.hpp"
#include "maths/vec2.hpp"
#include "motion/scalarplan.hpp"
#include "motion/vector3dplan.hpp"
#include "render/colour.hpp"
#include "render/material.hpp"
#include "render/texmanager.hpp"
#include "render/texture.hpp"
#include "render/txwlayout.hpp"
#include "utility/linetokeniser.hpp"
#include "world/animationdata.hpp"
#include "world/colourpulsedata.hpp"
#include "world/emitterdata.hpp"
#include "world/texturecycle.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>

namespace
{
using Tokens = UtlLineTokeniser::Tokens;

// Lines give angles in degrees, while the uv rotation and emitter orientation are built in
// radians: 90 becomes about 1.5708.
constexpr double degreesToRadians = 3.141592653589793 / 180.0;

// At the end of input this answers false without touching the tokens, so a block loop goes round
// once more and its own finished() test reports the missing brace instead of taking the block as
// complete.
bool isClosing(const UtlLineTokeniser& tokeniser)
{
    return !tokeniser.finished() && tokeniser.tokens()[0] == "}";
}

// ".tga" unless the fourth character from the end of a name longer than four is a ".".
string withTga(const string& name)
{
    // The length test comes first because size() is unsigned: for a three-letter name size() - 4
    // would wrap to a huge index. 'wall.bmp' is kept, 'wall' becomes 'wall.tga', and 'a.jpeg'
    // becomes 'a.jpeg.tga'.
    if (name.size() > 4 && name[name.size() - 4] == '.')
        return name;
    return name + ".tga";
}

RenTexture textureNamed(const string& name)
{
    return RenTexManager::instance().createTexture(withTga(name));
}

// Frees the entries gathered so far when a block fails part way. The vector holds raw pointers, so
// clearing it alone would leak them.
template <class T>
void deleteEntries(ctl_vector<T*>& entries)
{
    for (T* pEntry : entries)
        delete pEntry;
    entries.clear();
}
} // namespace

// Reads a 'max lod n' line and stores n - 1, since levels count from 1 in the text and from 0 in
// the entries. 'max lod 3' stores 2; 'max lod 1' stores 0, which is also what the callers start
// with. On failure *pLastLOD is left as it was.
bool W4dAnimationSectionReader::readMaterialMaxLOD(UtlLineTokeniser& tokeniser, const char* lodMessage,
                                                   std::uint32_t* pLastLOD)
{
    if (!checkItemCount(tokeniser, 3, 3))
        return false;
    if (!match(tokeniser.tokens()[1], "lod"))
        return fail(tokeniser, lodMessage);
    const std::int32_t n = w4dTextToInt(tokeniser.tokens()[2]);
    // Zero has to be refused before the subtraction: 0 - 1 converted to unsigned would store
    // 4294967295 as the last level.
    if (n <= 0)
        return fail(tokeniser, "lod value > 0 expected");
    *pLastLOD = static_cast<std::uint32_t>(n - 1);
    return true;
}

// Dispatches a material line by its second and third words to the reader for that block. A pairing
// outside the four handled here, such as 'alpha pulse', is refused. *ppEntry is left to the block
// readers, which set it once their block has been read through.
bool W4dAnimationSectionReader::readMaterial(UtlLineTokeniser& tokeniser, W4dAnimationData** ppEntry)
{
    const Tokens& line = tokeniser.tokens();
    if (line.size() < 2)
        return fail(tokeniser, "material animation type keywords expected (eg 'colour pulse')");
    const string subtype = line[1];
    const bool colour = match(subtype, "colour");
    const bool texture = match(subtype, "texture");
    const bool alpha = match(subtype, "alpha");
    if (!colour && !texture && !alpha)
        return fail(tokeniser, "Unrecognised material animation subtype '", subtype);
    if (line.size() < 3)
        return fail(tokeniser, colour    ? "Material colour animation sub-type keyword expected: (eg 'pulse')"
                               : texture ? "Material texture animation sub-type keyword expected: (eg 'cycle')"
                                         : "Material alpha animation sub-type keyword expected: (eg 'fade')");
    const string kind = line[2];
    enum Block
    {
        // NONE does not reach the switch below, since an unmatched pairing returns first; that
        // leaves CYCLE for the default case. A new kind needs its own case, or it would be read as
        // a texture cycle.
        NONE,
        PULSE,
        COLOUR_FADE,
        ALPHA_FADE,
        CYCLE
    } block = NONE;
    if (colour && match(kind, "pulse"))
        block = PULSE;
    else if (colour && match(kind, "fade"))
        block = COLOUR_FADE;
    else if (texture && match(kind, "cycle"))
        block = CYCLE;
    else if (alpha && match(kind, "fade"))
        block = ALPHA_FADE;
    else
        return fail(tokeniser, "Unrecognised keyword '", kind);
    // Options begin after the words already consumed: item 3 here, item 2 for uv lines and item 1
    // for emitters. They come before the block because the readers start by expecting the brace.
    if (!readOptions(tokeniser, 3))
        return false;
    switch (block)
    {
    case PULSE:
        return readColourPulse(tokeniser, ppEntry);
    case COLOUR_FADE:
        return readColourFade(tokeniser, ppEntry);
    case ALPHA_FADE:
        return readAlphaFade(tokeniser, ppEntry);
    default:
        return readTextureCycle(tokeniser, ppEntry);
    }
}

// Gathers one pulse per 'texture' line, then builds the combined entry. The pulses are collected
// first because the entry's constructor takes their number, so a failure before that point has to
// free those already made.
bool W4dAnimationSectionReader::readColourPulse(UtlLineTokeniser& tokeniser, W4dAnimationData** ppEntry)
{
    if (!checkOpenBrace(tokeniser))
        return false;
    ctl_vector<W4dColourPulseData*> pulses;
    std::uint32_t lastLOD = 0;
    // Used below as 'fail(...) || failed()': fail reports and yields false, so the right-hand side
    // runs, frees the pulses and supplies the false to return. A plain 'return fail(...)' would
    // leak what has been gathered.
    const auto failed = [&] {
        deleteEntries(pulses);
        return false;
    };
    while (!isClosing(tokeniser))
    {
        if (tokeniser.finished())
            return fail(tokeniser, "End of file inside colour pulse block") || failed();
        const Tokens& line = tokeniser.tokens();
        if (match(line[0], "max"))
        {
            if (!readMaterialMaxLOD(tokeniser, "'lod' keyword expected", &lastLOD))
                return failed();
        }
        else
        {
            // A full line has 20 items: the name at 1, 'from' at 2, a colour at 3 to 9, 'to' at
            // 10, a colour at 11 to 17, 'time' at 18 and the period at 19. The minimum of 4 covers
            // only the start, so later items need the size tests made before they are indexed.
            if (!checkItemCount(tokeniser, 4, 20))
                return failed();
            if (!match(line[0], "texture"))
                return fail(tokeniser, "'texture' keyword expected") || failed();
            const string name = match(line[1], "none") ? string() : line[1];
            if (!match(line[2], "from"))
                return fail(tokeniser, "'from' keyword expected") || failed();
            RenColour from;
            RenColour to;
            if (!readColour(tokeniser, 3, &from))
                return failed();
            if (line.size() < 11 || !match(line[10], "to"))
                return fail(tokeniser, "'to' keyword expected") || failed();
            if (!readColour(tokeniser, 11, &to))
                return failed();
            if (line.size() < 20 || !match(line[18], "time"))
                return fail(tokeniser, "eg 'time 2.5' keyword expected") || failed();
            const double period = w4dTextToDouble(line[19]);
            // Written as a negated comparison so that a NaN, for which '> 0.0' is false, is
            // refused along with zero and negative values.
            if (!(period > 0.0))
                return fail(tokeniser, "Pulse time must be positive") || failed();
            pulses.push_back(new W4dColourPulseData(name, to, from, period));
        }
        tokeniser.parseNextLine();
    }
    // Steps over the closing brace, so that the caller carries on with the line after the block.
    // The other block readers end with the same step.
    tokeniser.parseNextLine();
    auto* pData = new W4dMultiColourPulseData(pulses.size(), lastLOD);
    for (W4dColourPulseData* pPulse : pulses)
        pData->add(pPulse);
    *ppEntry = pData;
    return true;
}

// Builds a material with one animated colour and the plan that drives it. Settings are held in
// locals until the closing brace, so their order is free, and the entry is created last, so the
// early returns have no entry to free.
bool W4dAnimationSectionReader::readColourFade(UtlLineTokeniser& tokeniser, W4dAnimationData** ppEntry)
{
    if (!checkOpenBrace(tokeniser))
        return false;
    CtlCountedPtr<PhysVector3dPlan> plan;
    bool emissive = false;
    string textureName;
    bool additive = false;
    bool clamp = false;
    std::uint32_t lastLOD = 0;
    while (!isClosing(tokeniser))
    {
        if (tokeniser.finished())
            return fail(tokeniser, "End of file inside colour fade block");
        const Tokens& line = tokeniser.tokens();
        const string& word = line[0];
        if (match(word, "diffuse") || match(word, "emissive"))
        {
            if (!checkItemCount(tokeniser, 2, 8))
                return false;
            emissive = emissive || match(word, "emissive");
            if (!readVectorPlan(tokeniser, 1, &plan))
                return false;
        }
        else if (match(word, "texture"))
        {
            if (!checkItemCount(tokeniser, 2, 2))
                return false;
            textureName = line[1];
        }
        else if (match(word, "additive_alpha"))
        {
            if (!checkItemCount(tokeniser, 2, 2))
                return false;
            // The comparison is exact: 'true' turns it on and another word turns it off without an
            // error.
            additive = line[1] == "true";
        }
        else if (match(word, "clamp_texture"))
        {
            if (!checkItemCount(tokeniser, 2, 2))
                return false;
            clamp = true;
        }
        else if (match(word, "max"))
        {
            if (!readMaterialMaxLOD(tokeniser, "'lod' keyword expected", &lastLOD))
                return false;
        }
        else
            return fail(tokeniser, "Unrecognised keyword '", word);
        tokeniser.parseNextLine();
    }
    if (!plan.isSet())
        return fail(tokeniser, "colour animation was not defined");
    tokeniser.parseNextLine();
    RenMaterial material;
    material.makeUnique();
    if (!textureName.empty())
        material.setTexture(textureNamed(textureName));
    // The channel that is not animated is set to black so that it adds nothing of its own beside
    // the fade.
    if (emissive)
        material.setDiffuse(RenColour(0, 0, 0));
    else
        material.setEmissive(RenColour(0, 0, 0));
    material.setAdditiveAlpha(additive);
    material.setTextureClamp(clamp ? 1 : 0);
    *ppEntry = new W4dColourFadeData(plan, material, emissive ? W4dColourFadeData::EMISSIVE : W4dColourFadeData::DIFFUSE,
                                     lastLOD);
    return true;
}

// Differs from the colour fade in what moves: the colour is fixed by the 'diffuse' or 'emissive'
// line and the plan drives alpha. The colour line may be left out, which leaves both channels
// black, but the 'alpha' line may not.
bool W4dAnimationSectionReader::readAlphaFade(UtlLineTokeniser& tokeniser, W4dAnimationData** ppEntry)
{
    if (!checkOpenBrace(tokeniser))
        return false;
    CtlCountedPtr<PhysScalarPlan> plan;
    RenColour colour(0, 0, 0);
    bool emissive = false;
    string textureName;
    bool additive = false;
    bool clamp = false;
    std::uint32_t lastLOD = 0;
    while (!isClosing(tokeniser))
    {
        if (tokeniser.finished())
            return fail(tokeniser, "End of file inside alpha fade block");
        const Tokens& line = tokeniser.tokens();
        const string& word = line[0];
        if (match(word, "diffuse") || match(word, "emissive"))
        {
            // readColour runs only once the item count has passed. The colour starts at item 1,
            // after the keyword, and the maximum of 8 is the keyword plus the seven items a colour
            // can take.
            if (!checkItemCount(tokeniser, 3, 8) || !readColour(tokeniser, 1, &colour))
                return false;
            emissive = match(word, "emissive");
        }
        else if (match(word, "texture"))
        {
            if (!checkItemCount(tokeniser, 2, 2))
                return false;
            textureName = line[1];
        }
        else if (match(word, "alpha"))
        {
            if (!checkItemCount(tokeniser, 2, 2) || !readScalarPlan(tokeniser, 1, &plan))
                return false;
        }
        else if (match(word, "max"))
        {
            if (!readMaterialMaxLOD(tokeniser, "'LOD' keyword expected", &lastLOD))
                return false;
        }
        else if (match(word, "additive_alpha"))
        {
            if (!checkItemCount(tokeniser, 2, 2))
                return false;
            additive = line[1] == "true";
        }
        else if (match(word, "clamp_texture"))
        {
            if (!checkItemCount(tokeniser, 2, 2))
                return false;
            clamp = true;
        }
        else
            return fail(tokeniser, "Unrecognised keyword '", word);
        tokeniser.parseNextLine();
    }
    // Without an alpha plan the entry would have nothing to play.
    if (!plan.isSet())
        return fail(tokeniser, "alpha animation was not defined");
    tokeniser.parseNextLine();
    RenMaterial material;
    material.makeUnique();
    if (!textureName.empty())
        material.setTexture(textureNamed(textureName));
    if (emissive)
    {
        material.setEmissive(colour);
        material.setDiffuse(RenColour(0, 0, 0));
    }
    else
    {
        material.setDiffuse(colour);
        material.setEmissive(RenColour(0, 0, 0));
    }
    material.setAdditiveAlpha(additive);
    material.setTextureClamp(clamp ? 1 : 0);
    *ppEntry = new W4dSimpleAlphaData(plan, material, emissive ? 1u : 0u, lastLOD);
    return true;
}

// Reads a cycle in one of two forms that cannot be mixed. Frame-based roots give a count after
// 'frames'; time-based ones take a period from 'loop_time', 'Hz' or an earlier 'time' line. The
// first 'root' or 'time' line settles the form, and later lines are held to it.
bool W4dAnimationSectionReader::readTextureCycle(UtlLineTokeniser& tokeniser, W4dAnimationData** ppEntry)
{
    if (!checkOpenBrace(tokeniser))
        return false;
    enum Mode
    {
        UNDECIDED,
        FRAME_BASED,
        TIME_BASED
    } mode = UNDECIDED;
    // At most one of frameEntries and timeEntries is filled, since mode does not change once
    // decided. periods runs parallel to timeEntries, with periods[i] belonging to entry i, so the
    // two must be pushed together.
    ctl_vector<W4dCycleTextureData*> frameEntries;
    ctl_vector<W4dTextureCycleDataI*> timeEntries;
    ctl_vector<double> periods;
    double time = 0.0;
    bool timeGiven = false;
    std::uint32_t lastLOD = 0;
    const auto failed = [&] {
        deleteEntries(frameEntries);
        deleteEntries(timeEntries);
        return false;
    };
    const auto range = [&](const Tokens& line, std::uint32_t* pFirst, std::uint32_t* pLast) {
        const std::int32_t a = w4dTextToInt(line[3]);
        const std::int32_t b = w4dTextToInt(line[5]);
        // For a rising range the difference must stay below maxCycleFrames, which allows exactly
        // that many frames with both ends counted. With the 4096 named in the message, 0 to 4095
        // passes and 0 to 4096 does not.
        if (a < 0 || b < 0 || (b >= a && std::int64_t(b) - a >= maxCycleFrames))
            return fail(tokeniser, "Frame numbers must be between 0 and a range of at most 4096 frames");
        *pFirst = static_cast<std::uint32_t>(a);
        *pLast = static_cast<std::uint32_t>(b);
        return true;
    };
    while (!isClosing(tokeniser))
    {
        if (tokeniser.finished())
            return fail(tokeniser, "End of file inside texture cycle block") || failed();
        const Tokens& line = tokeniser.tokens();
        const string& word = line[0];
        if (match(word, "root"))
        {
            // Item 6 of the first root decides, unless a 'time' line already has. 'root wall from
            // 0 to 9 frames 3' is frame-based; the same line ending in 'loop_time 2' or 'Hz 4', or
            // stopping after the 9, is time-based.
            if (mode == UNDECIDED)
            {
                if (line.size() > 6 && match(line[6], "frames"))
                    mode = FRAME_BASED;
                else if (line.size() == 6 || (line.size() > 6 && (match(line[6], "loop_time") || match(line[6], "Hz"))))
                    mode = TIME_BASED;
                else if (line.size() > 6)
                    return fail(tokeniser, "'frames', 'loop_time' or 'Hz' expected") || failed();
                else if (!checkItemCount(tokeniser, 6, 8))
                    return failed();
            }
            if (mode == FRAME_BASED)
            {
                if (!checkItemCount(tokeniser, 8, 8))
                    return failed();
                if (!match(line[2], "from"))
                    return fail(tokeniser, "'from' keyword expected") || failed();
                if (!match(line[4], "to"))
                    return fail(tokeniser, "'to' keyword expected") || failed();
                if (!match(line[6], "frames"))
                    return fail(tokeniser, "'frames' keyword expected") || failed();
                std::uint32_t first = 0;
                std::uint32_t last = 0;
                if (!range(line, &first, &last))
                    return failed();
                const std::int32_t hold = w4dTextToInt(line[7]);
                frameEntries.push_back(
                    new W4dCycleTextureData(line[1], first, last, static_cast<std::uint32_t>(std::max(hold, 0))));
            }
            else
            {
                if (line.size() != 6 && line.size() != 8)
                    return failed();
                // A root without a period of its own takes the 'time' value in force at this
                // point; a later 'time' line does not alter roots already read.
                double period = time;
                if (line.size() == 8)
                {
                    // 'Hz' is a rate, so its period is the reciprocal: 'Hz 4' gives 0.25, the same
                    // as 'loop_time 0.25'.
                    const double value = w4dTextToDouble(line[7]);
                    if (match(line[6], "loop_time"))
                        period = value;
                    else if (match(line[6], "Hz"))
                        period = 1.0 / value;
                    else
                        return fail(tokeniser, "'loop_time' or 'Hz' expected") || failed();
                }
                else if (!timeGiven)
                    return fail(tokeniser, "No 'time' value specifed and found root with no 'loop_time' or 'Hz' field.") ||
                           failed();
                std::uint32_t first = 0;
                std::uint32_t last = 0;
                if (!range(line, &first, &last))
                    return failed();
                timeEntries.push_back(new W4dTextureCycleDataI(line[1], first, last));
                periods.push_back(period);
            }
        }
        else if (match(word, "time"))
        {
            if (line.size() < 2)
                return fail(tokeniser, "time value expected") || failed();
            // Letting this through would switch mode with frame entries already gathered, and the
            // time-based ending below would neither use nor free them.
            if (mode == FRAME_BASED)
                return fail(tokeniser, "'time' keyword found while parsing frame based animation") || failed();
            time = w4dTextToDouble(line[1]);
            if (time < 0.0)
                return fail(tokeniser, "time cannot be negative") || failed();
            timeGiven = true;
            mode = TIME_BASED;
        }
        else if (match(word, "max"))
        {
            if (line.size() < 2 || !match(line[1], "lod"))
                return fail(tokeniser, "'lod' expected") || failed();
            if (line.size() == 2)
                return fail(tokeniser, "lod value expected") || failed();
            const std::int32_t n = w4dTextToInt(line[2]);
            if (n <= 0)
                return fail(tokeniser, "lod value > 0 expected") || failed();
            lastLOD = static_cast<std::uint32_t>(n - 1);
        }
        else
            return fail(tokeniser, "Unrecognised keyword '", word) || failed();
        tokeniser.parseNextLine();
    }
    tokeniser.parseNextLine();
    if (mode == FRAME_BASED)
    {
        auto* pData = new W4dCycleMultiTextureData(W4dAnimationData::noEndLength(), frameEntries.size());
        for (W4dCycleTextureData* pEntry : frameEntries)
            pData->add(pEntry);
        *ppEntry = pData;
        return true;
    }
    // An explicit 'time' is the length of the whole entry, even when roots carry other periods.
    // Otherwise the longest period is used, so that the slowest cycle fits: periods 0.5 and 2 give
    // a length of 2.
    double length = time;
    if (!timeGiven)
        for (const double period : periods)
            length = std::max(length, period);
    auto* pData = new W4dTextureCycleDataTimeBasedI(length, lastLOD, timeEntries.size());
    for (std::size_t i = 0; i < timeEntries.size(); ++i)
        pData->add(timeEntries[i], periods[i]);
    *ppEntry = pData;
    return true;
}

// Checks the uv kind and the header, then leaves the block to readUVBlock. The four kinds tested
// here are the ones readUVBlock tells apart, so a new one has to be added in both places.
bool W4dAnimationSectionReader::readUV(UtlLineTokeniser& tokeniser, W4dAnimationData** ppEntry)
{
    const Tokens& line = tokeniser.tokens();
    if (line.size() < 2)
        return fail(tokeniser, "uv type keyword expected (eg 'translate')");
    const string kind = line[1];
    if (!match(kind, "translate") && !match(kind, "rotate") && !match(kind, "envmap") &&
        !match(kind, "texturewelded_translate"))
        return fail(tokeniser, "Unrecognised uv animation subtype '", kind);
    if (!readOptions(tokeniser, 2) || !checkOpenBrace(tokeniser))
        return false;
    return readUVBlock(tokeniser, kind, ppEntry);
}

// Reads the body for all four kinds with one loop and one set of locals. kind must be one that
// readUV accepts: the last branch builds an envmap entry for whatever is not translate, rotate or
// welded.
bool W4dAnimationSectionReader::readUVBlock(UtlLineTokeniser& tokeniser, const string& kind,
                                            W4dAnimationData** ppEntry)
{
    const bool translate = match(kind, "translate");
    const bool rotate = match(kind, "rotate");
    const bool envmap = match(kind, "envmap");
    const bool welded = match(kind, "texturewelded_translate");
    string textureName;
    std::uint32_t lastLOD = 0;
    // Stays at noEndLength unless a 'time' line replaces it. An envmap takes no 'time' line, and
    // its entry is built without a length.
    double length = W4dAnimationData::noEndLength();
    MexPoint2d start(0, 0);
    MexPoint2d speed(0, 0);
    // A flag rather than a test for zero, so that an explicit speed of zero is accepted while a
    // missing one is not.
    bool speedGiven = false;
    // By default the rotation turns about the middle of the texture, in coordinates that run from
    // 0 to 1.
    MexPoint2d centre(0.5f, 0.5f);
    double startAngle = 0.0;
    double angleSpeed = 0.0;
    float factor = 0.1f;
    string fromId;
    string toId;
    bool fromGiven = false;
    bool toGiven = false;
    while (!isClosing(tokeniser))
    {
        if (tokeniser.finished())
            return fail(tokeniser, "End of file inside uv block");
        const Tokens& line = tokeniser.tokens();
        const string& word = line[0];
        // Keywords other than 'texture' and 'max' are tested together with the kind that allows
        // them. That lets 'start' and 'speed' mean a coordinate pair for translate and an angle
        // for rotate, and sends a keyword of another kind to the unrecognised case.
        if (match(word, "texture"))
        {
            if (line.size() < 2)
                return fail(tokeniser, "texture name expected");
            textureName = line[1];
        }
        else if (match(word, "max"))
        {
            if (line.size() < 3)
                return fail(tokeniser, "3 items expected");
            if (!match(line[1], "lod"))
                return fail(tokeniser, "'LOD' expected");
            const std::int32_t n = w4dTextToInt(line[2]);
            if (n <= 0)
                return fail(tokeniser, "lod value > 0 expected");
            lastLOD = static_cast<std::uint32_t>(n - 1);
        }
        else if (!envmap && match(word, "time"))
        {
            if (line.size() < 2)
                return fail(tokeniser, "duration value expected");
            length = w4dTextToDouble(line[1]);
        }
        else if (translate && match(word, "start"))
        {
            if (!parse2dCoordinate(tokeniser, 1, start))
                return false;
        }
        else if (translate && match(word, "speed"))
        {
            if (!parse2dCoordinate(tokeniser, 1, speed))
                return false;
            speedGiven = true;
        }
        else if (rotate && match(word, "centre"))
        {
            if (!parse2dCoordinate(tokeniser, 1, centre))
                return false;
        }
        else if (rotate && match(word, "start"))
        {
            if (line.size() < 2)
                return fail(tokeniser, "starting angle expected");
            startAngle = w4dTextToDouble(line[1]) * degreesToRadians;
        }
        else if (rotate && match(word, "speed"))
        {
            if (line.size() < 2)
                return fail(tokeniser, "angle speed expected");
            angleSpeed = w4dTextToDouble(line[1]) * degreesToRadians;
            speedGiven = true;
        }
        else if (envmap && match(word, "translation"))
        {
            if (line.size() < 3)
                return fail(tokeniser, "3 items expected");
            if (!match(line[1], "factor"))
                return fail(tokeniser, "'factor' expected");
            factor = static_cast<float>(w4dTextToDouble(line[2]));
        }
        else if (welded && match(word, "movement_from"))
        {
            if (line.size() < 2)
                return fail(tokeniser, "id expected for movement_from");
            fromId = line[1];
            fromGiven = true;
        }
        else if (welded && match(word, "movement_to"))
        {
            if (line.size() < 2)
                return fail(tokeniser, "id expected for movement_to");
            toId = line[1];
            toGiven = true;
        }
        else
            return fail(tokeniser, "Unrecognised keyword '", word);
        tokeniser.parseNextLine();
    }

    if ((translate || rotate) && !speedGiven)
        return fail(tokeniser, "'speed' clause missing");
    // The welded kind names two ids in the texture's layout, so the texture has to be looked up
    // now to turn them into indices. That is why the 'texture' clause, which the other kinds may
    // omit, is required here.
    if (welded)
    {
        if (textureName.empty())
            return fail(tokeniser, "'texture' clause missing");
        if (!fromGiven)
            return fail(tokeniser, "'movement_from' clause missing");
        if (!toGiven)
            return fail(tokeniser, "'movement_to' clause missing");
        textureName = withTga(textureName);
        const RenTexture texture = RenTexManager::instance().createTexture(textureName);
        const RenTXWLayout* pLayout = texture.layout();
        if (!pLayout)
        {
            errorStream() << "The texture '" << textureName
                          << "' is either invalid or does not have an associated TXW file.";
            reportError(tokeniser);
            return false;
        }
        // find fills in the index for an id. If the first lookup fails the second is not made, so
        // the message names both ids rather than saying which one is wrong.
        std::size_t from = 0;
        std::size_t to = 0;
        if (!pLayout->find(fromId, from) || !pLayout->find(toId, to))
        {
            errorStream() << "The texture welded ids of '" << fromId << "' and/or '" << toId << "' are invalid";
            reportError(tokeniser);
            return false;
        }
        tokeniser.parseNextLine();
        *ppEntry = new W4dUVTXWTranslateData(textureName, length, lastLOD, static_cast<std::uint32_t>(from),
                                             static_cast<std::uint32_t>(to));
        return true;
    }
    tokeniser.parseNextLine();
    if (translate)
        *ppEntry = new W4dUVTranslateData(textureName, length, lastLOD, MexVec2(speed.x(), speed.y()),
                                          MexVec2(start.x(), start.y()));
    else if (rotate)
        *ppEntry = new W4dUVRotationData(textureName, length, lastLOD, centre, static_cast<float>(startAngle),
                                         static_cast<float>(angleSpeed));
    else
        *ppEntry = new W4dUVEnvMapData(textureName, lastLOD, factor);
    return true;
}

// Fills an emitter entry line by line through its setters. Settings not named in the block keep
// what W4dEmitterData starts with, and this reader requires no keyword and no order of lines.
bool W4dAnimationSectionReader::readEmitter(UtlLineTokeniser& tokeniser, W4dAnimationData** ppEntry)
{
    if (!readOptions(tokeniser, 1) || !checkOpenBrace(tokeniser))
        return false;
    // Unlike the other readers, this one creates its entry before the loop, so a unique_ptr frees
    // it on the early returns.
    std::unique_ptr<W4dEmitterData> pData(new W4dEmitterData());
    W4dEmitterData& data = *pData;
    while (!isClosing(tokeniser))
    {
        if (tokeniser.finished())
            return fail(tokeniser, "End of file inside emitter block");
        const Tokens& line = tokeniser.tokens();
        const string& word = line[0];
        const std::size_t n = line.size();
        const auto count = [&](std::size_t exactly) { return n == exactly || checkItemCount(tokeniser, exactly, exactly); };
        // One value, or the low end, a word and the high end.
        const auto rangeCount = [&] { return n == 2 || n == 4 || checkItemCount(tokeniser, 4, 4); };
        // low, high and vector index the line without testing its size, so they must come after a
        // count or rangeCount check.
        const auto low = [&] { return static_cast<float>(w4dTextToDouble(line[1])); };
        // 'speed 2 to 5' gives 2 and 5; 'speed 3' has no fourth item, so both ends are 3.
        const auto high = [&] { return static_cast<float>(w4dTextToDouble(line[n == 4 ? 3 : 1])); };
        // In an eight-item line the numbers are at items 2, 4 and 6; the items between them are
        // not looked at.
        const auto vector = [&] {
            return MexVec3(static_cast<float>(w4dTextToDouble(line[2])), static_cast<float>(w4dTextToDouble(line[4])),
                           static_cast<float>(w4dTextToDouble(line[6])));
        };
        if (match(word, "type"))
        {
            if (!count(2))
                return false;
            if (match(line[1], "ttf"))
                data.emitterType(W4dEmitterData::TTF);
            else if (match(line[1], "stf"))
                data.emitterType(W4dEmitterData::STF);
            else
                return fail(tokeniser, "Unrecognised emitter type: '", line[1]);
        }
        else if (match(word, "position") || match(word, "force") || match(word, "acceleration"))
        {
            if (!count(8))
                return false;
            const MexVec3 v = vector();
            if (match(word, "position"))
                data.position(MexPoint3d(v.x(), v.y(), v.z()));
            else if (match(word, "force"))
                data.force(v);
            else
                data.acceleration(v);
        }
        else if (match(word, "orientation"))
        {
            if (!count(8))
                return false;
            const MexVec3 v = vector();
            const MexEulerAngles angles(static_cast<float>(v.x() * degreesToRadians),
                                        static_cast<float>(v.y() * degreesToRadians),
                                        static_cast<float>(v.z() * degreesToRadians));
            data.orientation(MexTransform3d(angles));
        }
        else if (match(word, "yaw") || match(word, "pitch") || match(word, "speed") || match(word, "width") ||
                 match(word, "length") || match(word, "size") || match(word, "lifetime") ||
                 match(word, "spinspeed") || match(word, "spinradius"))
        {
            // The nine keywords share one layout. The chain below must match the list above: a
            // keyword added there but not here would fall to the last branch and be set as the
            // spin radius.
            if (!rangeCount())
                return false;
            const float a = low();
            const float b = high();
            if (match(word, "yaw"))
                data.yaw(a, b);
            else if (match(word, "pitch"))
                data.pitch(a, b);
            else if (match(word, "speed"))
                data.speed(a, b);
            else if (match(word, "width"))
                data.width(a, b);
            else if (match(word, "length"))
                data.length(a, b);
            else if (match(word, "size"))
                data.size(a, b);
            else if (match(word, "lifetime"))
                data.lifetime(a, b);
            else if (match(word, "spinspeed"))
                data.spinSpeed(a, b);
            else
                data.spinRadius(a, b);
        }
        else if (match(word, "emits"))
        {
            if (!rangeCount())
                return false;
            // Fractions are dropped before the sign test, so 2.9 counts as 2 and -0.5 as 0, while
            // -1 is refused.
            const double a = std::trunc(w4dTextToDouble(line[1]));
            const double b = std::trunc(w4dTextToDouble(line[n == 4 ? 3 : 1]));
            // A negative count would wrap to billions of particles.
            if (a < 0.0 || b < 0.0)
                return fail(tokeniser, "Emission counts must not be negative");
            // Converting a double beyond the range of the target type is undefined, so large
            // counts are capped: 5000000000 becomes 4294967295.
            const auto whole = [](double v) { return v >= 4294967295.0 ? 4294967295u : static_cast<std::uint32_t>(v); };
            data.emits(whole(a), whole(b));
        }
        else if (match(word, "colour"))
        {
            // Three colours with alpha start at items 1, 11 and 22. At nine items each, that
            // leaves one item between the first two and two before the third, and the line ends at
            // 22 + 9 = 31.
            if (!count(31))
                return false;
            RenColour start;
            RenColour end;
            RenColour spread;
            if (!readColourAlpha(tokeniser, 1, &start) || !readColourAlpha(tokeniser, 11, &end) ||
                !readColourAlpha(tokeniser, 22, &spread))
                return false;
            data.colour(start, end, spread);
        }
        else if (match(word, "mass"))
        {
            if (!count(2))
                return false;
            data.mass(low());
        }
        else if (match(word, "texture"))
        {
            if (!checkItemCount(tokeniser, 2, 3))
                return false;
            // The rule differs from withTga: a dot anywhere counts as an extension, so 'smoke.1'
            // is kept here, where withTga would give 'smoke.1.tga'.
            const string name = line[1].find('.') == string::npos ? line[1] + ".tga" : line[1];
            data.texture(name, n == 3 && match(line[2], "point_sampling"));
        }
        else if (match(word, "root"))
        {
            if (!checkItemCount(tokeniser, 6, 9))
                return false;
            const std::int32_t a = w4dTextToInt(line[3]);
            const std::int32_t b = w4dTextToInt(line[5]);
            if (a < 0 || b < 0)
                return fail(tokeniser, "Frame numbers must be between 0 and a range of at most 4096 frames");
            std::uint32_t loops = 1;
            bool pointSampling = false;
            // The tail holds optional items in either order. 'loops' takes the next item as its
            // number, hence the inner ++i, and the limit of 9 items fits 'loops 2 point_sampling'
            // after the first six. A negative number becomes 0.
            for (std::size_t i = 6; i < n; ++i)
            {
                if (match(line[i], "loops") && i + 1 < n)
                    loops = static_cast<std::uint32_t>(std::max(w4dTextToInt(line[++i]), 0));
                else if (match(line[i], "point_sampling"))
                    pointSampling = true;
            }
            data.root(line[1], static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b), loops, pointSampling);
        }
        else if (match(word, "pulse"))
        {
            if (!count(2))
                return false;
            data.pulse(low());
        }
        else if (match(word, "time"))
        {
            if (!count(2))
                return false;
            data.time(w4dTextToDouble(line[1]));
        }
        else if (match(word, "particles"))
        {
            if (!count(2))
                return false;
            // A negative number is raised to 0 before the conversion to unsigned, unlike in
            // 'emits', which refuses it.
            data.particles(static_cast<std::uint32_t>(std::max(w4dTextToInt(line[1]), 0)));
        }
        else if (match(word, "growth_at"))
        {
            if (!count(4))
                return false;
            const double lifetime = w4dTextToDouble(line[1]);
            const double size = w4dTextToDouble(line[3]);
            // The condition states what is valid and is negated as a whole, so that a NaN in
            // either number is refused too. 'growth_at 50 to 2' passes and 'growth_at 101 to 2'
            // does not.
            if (!(lifetime >= 0.0 && lifetime <= 100.0 && size >= 0.0))
                return fail(tokeniser, "growth_at [lifetime] to [size] contains invalid numbers. Should be 0.0 <= "
                                       "lifetime <= 100.0 and size >= 0.0");
            data.growthAt(static_cast<float>(lifetime), static_cast<float>(size));
        }
        else if (match(word, "auto_size_particles"))
        {
            if (!count(1))
                return false;
            data.autoSizeParticles();
        }
        else if (match(word, "ignore_parent_scale"))
        {
            if (!count(1))
                return false;
            data.ignoreParentScale();
        }
        else if (match(word, "additive_alpha"))
        {
            // Here the keyword stands alone: 'additive_alpha true', the form used in the fade
            // blocks, has two items and is refused.
            if (!count(1))
                return false;
            data.additiveAlpha();
        }
        else if (match(word, "scale"))
        {
            if (!count(2))
                return false;
            const double scale = w4dTextToDouble(line[1]);
            if (!(scale > 0.0))
                return fail(tokeniser, "scale [scale] should contain a number greater than 0.0");
            data.scale(static_cast<float>(scale));
        }
        else
            return fail(tokeniser, "Unrecognised keyword '", word);
        tokeniser.parseNextLine();
    }
    // Nothing after this point can refuse the block, so ownership passes to the caller on success
    // alone and *ppEntry is left untouched on failure.
    tokeniser.parseNextLine();
    *ppEntry = pData.release();
    return true;
}
