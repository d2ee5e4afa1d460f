#pragma once
// W4dAnimationSectionReader: one named animation of a model description file, from its header
// line ("animation" name [auto] [use_copy] [use_copy_child] [repeat n]) through its closing "}":
// animation lines and blocks for the whole model, and mesh groups of lines for named links.
//
// Keywords ignore case; "{" and "}" lines are compared exactly. Every line takes the options
// "delay" seconds and "override_repeat" count from a fixed item on. The first failure is
// reported with the file and line and ends the read; the unfinished animation is deleted.

#include "containers/countedptr.hpp"
#include "containers/string.hpp"
#include "containers/vector.hpp"
#include "utility/tokeniserparser.hpp"

#include <cstdint>
#include <string_view>

class PhysScalarPlan;
class PhysVector3dPlan;
class RenColour;
class UtlLineTokeniser;
class W4dAnimationData;
class W4dEntity;
class W4dEntityAnimation;

class W4dAnimationSectionReader : public UtlTokeniserParser
{
public:
    explicit W4dAnimationSectionReader(W4dEntity* pEntity);

    // Reads the section whose header is the current line into the entity's animation table
    // (made when it has none): the entry point of the description file readers.
    static bool readInto(UtlLineTokeniser& tokeniser, W4dEntity* pEntity);

    // On success the new animation is the caller's and the tokeniser stands after the "}".
    bool readAnimation(UtlLineTokeniser& tokeniser, W4dEntityAnimation** ppAnimation);

    // One line or block, entered on its first line; the tokeniser ends after it.
    bool readAnimationLine(UtlLineTokeniser& tokeniser, bool inMeshGroup, W4dAnimationData** ppEntry);
    // Resets the delay and override count, then reads the options from the item on.
    bool readOptions(UtlLineTokeniser& tokeniser, std::size_t firstItem);
    bool readColour(UtlLineTokeniser& tokeniser, std::size_t item, RenColour* pColour);
    bool readColourAlpha(UtlLineTokeniser& tokeniser, std::size_t item, RenColour* pColour);
    // The kind word is at the item; the block follows. They leave the tokeniser on the block's
    // closing "}".
    bool readScalarPlan(UtlLineTokeniser& tokeniser, std::size_t item, CtlCountedPtr<PhysScalarPlan>* pPlan);
    bool readVectorPlan(UtlLineTokeniser& tokeniser, std::size_t item, CtlCountedPtr<PhysVector3dPlan>* pPlan);

    double delay() const { return delay_; }
    std::uint32_t overrideCount() const { return overrideCount_; }

    // The line readers.
    bool readVisibility(UtlLineTokeniser& tokeniser, W4dAnimationData** ppEntry);
    bool readScale(UtlLineTokeniser& tokeniser, W4dAnimationData** ppEntry);
    bool readMeshAlpha(UtlLineTokeniser& tokeniser, W4dAnimationData** ppEntry);
    bool readSound(UtlLineTokeniser& tokeniser, W4dAnimationData** ppEntry);
    bool readLight(UtlLineTokeniser& tokeniser, W4dAnimationData** ppEntry);
    bool readImported(UtlLineTokeniser& tokeniser, W4dAnimationData** ppEntry);
    // Material, texture-coordinate and emitter lines (animationlines.cpp).
    bool readMaterial(UtlLineTokeniser& tokeniser, W4dAnimationData** ppEntry);
    bool readUV(UtlLineTokeniser& tokeniser, W4dAnimationData** ppEntry);
    bool readEmitter(UtlLineTokeniser& tokeniser, W4dAnimationData** ppEntry);

    // The largest frame range of a texture cycle line.
    static constexpr std::uint32_t maxCycleFrames = 4096;

private:
    bool readMeshGroup(UtlLineTokeniser& tokeniser, W4dEntityAnimation& animation);
    // Link names of an include or exclude block, from its "{" line after the current one.
    bool readLinkList(UtlLineTokeniser& tokeniser, bool exclude, ctl_vector<string>* pNames, bool* pSingleFrames);

    bool readColourPulse(UtlLineTokeniser& tokeniser, W4dAnimationData** ppEntry);
    bool readColourFade(UtlLineTokeniser& tokeniser, W4dAnimationData** ppEntry);
    bool readAlphaFade(UtlLineTokeniser& tokeniser, W4dAnimationData** ppEntry);
    bool readTextureCycle(UtlLineTokeniser& tokeniser, W4dAnimationData** ppEntry);
    // The four uv blocks share their lines.
    bool readUVBlock(UtlLineTokeniser& tokeniser, const string& kind, W4dAnimationData** ppEntry);
    // "max" "lod" n in the material blocks: exactly three items, n above 0.
    bool readMaterialMaxLOD(UtlLineTokeniser& tokeniser, const char* lodMessage, std::uint32_t* pLastLOD);

    // Writes the message and reports it; false.
    bool fail(const UtlLineTokeniser& tokeniser, std::string_view message);
    bool fail(const UtlLineTokeniser& tokeniser, std::string_view message, std::string_view item);

    W4dEntity* pEntity_;
    double delay_ = 0.0;
    std::uint32_t overrideCount_ = 0;
};

// Plain text-to-number conversions: the longest leading number, 0 when there is none.
double w4dTextToDouble(std::string_view text);
std::int32_t w4dTextToInt(std::string_view text);
