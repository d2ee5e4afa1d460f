/*
 * Builds, copies, persists and applies a technique made of a list of stages that it owns through
 * raw pointers. The tokeniser constructor reads the stages and derives the flags and the main
 * texture from them; perRead takes the stages and the flags from the stream. Both set the stage
 * count from the stages held, and applyStates relies on that when it indexes them. A technique
 * picked by RenIMTAlternatives also keeps a counted pointer to it, through which
 * afterPersistentLoad asks for a new choice.
 */
#include "render/mtgeneric.hpp"

#include "render/d3dchecker.hpp"
#include "render/impl/devicei.hpp"
#include "render/mtalternatives.hpp"
#include "render/texturestage.hpp"
#include "render/texturestatemanager.hpp"

#include "persistence/intrusivecountedptr.hpp"
#include "persistence/persistence.hpp"
#include "persistence/vector.hpp"
#include "utility/linetokeniser.hpp"
#include "utility/textutilities.hpp"

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>

namespace gfx = platform::gfx;

namespace
{
const char* const STAGES_NAME = "ctl_vector";

// Each stage comes with its pointer: a file cannot give one stage to two owners.
void readOwnedStages(PerIstream& in, RenMTGeneric::Stages& stages)
{
    Persistence& persistence = Persistence::instance();
    const std::uint32_t count = persistence.readCount(in, 5, 0x10000, "stage count");
    std::uint32_t pendingReserve = 0;
    std::uint32_t capacity = 0;
    perReadRaw(in, pendingReserve);
    perReadRaw(in, capacity);
    for (std::uint32_t i = 0; i < count && !in.failed(); ++i)
    {
        RenITextureStage* pStage = nullptr;
        perReadOwnedPointer(in, pStage);
        // Null stages are left out, so a count of 3 with one null gives 2 stages; perRead
        // therefore sets the stage count from the vector.
        if (pStage)
            stages.push_back(pStage);
    }
}
} // namespace

RenMTGeneric::RenMTGeneric(UtlLineTokeniser& tokeniser) : RenMultiTexture(0)
{
    stages_.setPendingReserve(4);
    // Past the keyword line and the "{" line.
    tokeniser.parseNextLine();
    tokeniser.parseNextLine();
    while (!tokeniser.finished())
    {
        const UtlLineTokeniser::Tokens& tokens = tokeniser.tokens();
        // The "}" line stays current for the caller to step over. The end of the file also ends
        // the loop, and the stages read so far are kept.
        if (tokens.size() == 1 && tokens[0] == "}")
            break;
        // strtol gives 0 for text that is not a number. A line with another number of tokens, such
        // as "quality 2 3", is passed over.
        if (tokens.size() == 2 && tokens[0] == "quality")
            quality_ = std::int32_t(std::strtol(tokens[1].c_str(), nullptr, 10));
        else if (tokens.size() == 2 && tokens[0] == "alphaoverride")
            alphaOverride_ = tokens[1] == "true" ? 2 : 1;
        else if (tokens.size() == 1 && tokens[0] == "stage")
            stages_.push_back(new RenITextureStage(tokeniser));
        tokeniser.parseNextLine();
    }
    summariseStages();
}

// The destructor deletes each stage, so a copy needs stages of its own; shared pointers would be
// deleted twice.
RenMTGeneric::RenMTGeneric(const RenMTGeneric& other)
    : RenMultiTexture(other),
      alternatives_(other.alternatives_),
      anyStageHasAlpha_(other.anyStageHasAlpha_),
      anyStageTranslucent_(other.anyStageTranslucent_),
      alphaOverride_(other.alphaOverride_),
      texturedStages_(other.texturedStages_),
      quality_(other.quality_)
{
    stages_.setPendingReserve(std::max<std::size_t>(4, other.stages_.size()));
    for (const RenITextureStage* pStage : other.stages_)
        stages_.push_back(new RenITextureStage(*pStage));
}

RenMTGeneric::RenMTGeneric(PerConstructor) : RenMultiTexture(0)
{
    stages_.setPendingReserve(4);
}

RenMTGeneric::~RenMTGeneric()
{
    deleteStages();
}

void RenMTGeneric::deleteStages()
{
    for (RenITextureStage* pStage : stages_)
        delete pStage;
    stages_.clear();
}

void RenMTGeneric::summariseStages()
{
    setStageCount(std::uint32_t(stages_.size()));
    texturedStages_ = 0;
    anyStageHasAlpha_ = false;
    anyStageTranslucent_ = false;
    for (const RenITextureStage* pStage : stages_)
    {
        const RenTexture& texture = pStage->texture();
        if (!texture.isNull())
            ++texturedStages_;
        anyStageHasAlpha_ = anyStageHasAlpha_ || texture.hasAlpha();
        anyStageTranslucent_ = anyStageTranslucent_ || texture.isTranslucent();
    }
    // applyStates hands the base class's texture and clamp value to stage 0 in place of the
    // stage's own, so both are taken over from that stage here.
    if (!stages_.empty())
    {
        setTexture(stages_[0]->texture());
        if (stages_[0]->addressMode() == gfx::address::clamp)
            setClamp(1);
    }
}

RenMultiTexture::Ptr RenMTGeneric::clone() const
{
    return Ptr(new RenMTGeneric(*this));
}

void RenMTGeneric::print(std::ostream& out) const
{
    out << "generic multi-texturing, quality=" << quality_ << ", using stages:\n";
    for (std::size_t i = 0; i < stages_.size(); ++i)
        out << i << ")\n" << *stages_[i];
}

void RenMTGeneric::setStageTexture(std::uint32_t stage, const RenTexture& texture)
{
    // An index past the end changes no stage but still renews the serial.
    if (stage < stages_.size())
        stages_[stage]->setTexture(texture);
    // Stage 0 draws the main texture: it follows, or a new stage 0 texture would never show.
    if (stage == 0)
        setTexture(texture);
    renewSerial();
}

const RenTexture& RenMTGeneric::stageTexture(std::uint32_t stage) const
{
    static const RenTexture none;
    return stage < stages_.size() ? stages_[stage]->texture() : none;
}

const RenTexture& RenMTGeneric::animationTexture(std::uint32_t stage) const
{
    if (stage >= stages_.size())
        return stageTexture(stage);
    const RenITextureStage& s = *stages_[stage];
    return s.filterTexture().isNull() ? s.texture() : s.filterTexture();
}

bool RenMTGeneric::hasAlpha() const
{
    // An override of 0 means none was given. "alphaoverride false" is stored as 1, so the result
    // is false even if a stage's texture has alpha; 2 gives true.
    return alphaOverride_ == 0 ? anyStageHasAlpha_ : alphaOverride_ == 2;
}

bool RenMTGeneric::isTranslucent() const
{
    return alphaOverride_ == 0 ? anyStageTranslucent_ : alphaOverride_ == 2;
}

RenMultiTexture::Ptr RenMTGeneric::afterPersistentLoad(RenDevice* pDevice)
{
    // The result is null both without alternatives and when choose finds none that fits; this
    // technique itself is not changed.
    if (!alternatives_.isSet())
        return Ptr();
    Ptr chosen = alternatives_->choose(pDevice);
    utlReportInformation("Switched multi-texturing alternatives after persistent load.\n");
    return chosen;
}

void RenMTGeneric::applyStates(RenIDevice* pDevice, bool, bool) const
{
    RenTextureStateManager* pMgr = pDevice->pTextureStateManager();
    // A technique of more stages than the device has (read from a file) draws those it has.
    const std::uint32_t stageNo = std::min<std::uint32_t>(stageCount(), pMgr->nStages() - 1);
    // One stage index is held back for the disable below: with 3 stages and an nStages of 3,
    // stageNo is 2, so stages 0 and 1 are applied and stage 2 is disabled. A technique without
    // stages disables stage 0.
    for (std::uint32_t i = 0; i < stageNo; ++i)
    {
        // Any nonzero clamp value clamps here, whereas RenMTSingleTex clamps for exactly 1.
        if (i == 0)
            stages_[0]->apply(pDevice, 0, texture(), clamp() != 0 ? gfx::address::clamp : gfx::address::wrap);
        else
            stages_[i]->apply(pDevice, i);
    }
    renD3DChecker().checkResult(
        pMgr->setState(stageNo, gfx::StageState::colourOp, gfx::textureOp::disable),
        "MTGeneric:236 dev->pTextureStateManager()->setState(stageNo, D3DTSS_COLOROP, D3DTOP_DISABLE)");
}

// perRead takes the fields in this same order, and its local variables repeat the types that the
// casts put into the stream, so a change here needs its match there.
void perWrite(PerOstream& out, const RenMTGeneric& technique)
{
    out << static_cast<const RenMultiTexture&>(technique);
    out << &technique.stages_;
    out << static_cast<unsigned int>(technique.texturedStages_);
    out << technique.anyStageHasAlpha_ << technique.anyStageTranslucent_;
    out << static_cast<signed int>(technique.quality_);
    out << technique.alternatives_;
    Persistence& persistence = Persistence::instance();
    persistence.setRawMode(out, true);
    perWriteRaw(out, technique.alphaOverride_);
    // Raw mode is switched back, or whatever is written next would be raw as well.
    persistence.setRawMode(out, false);
}

void perRead(PerIstream& in, RenMTGeneric& technique)
{
    using Stages = RenMTGeneric::Stages;
    Persistence& persistence = Persistence::instance();
    in >> static_cast<RenMultiTexture&>(technique);

    // Stages held from before are deleted first, else the ones read would be appended to them.
    technique.deleteStages();
    Stages* pStages = nullptr;
    in.setNextPointerMode(PerPointerMode::OWNED);
    // pStages serves just the pre and post calls; when the pre call returns false, the content
    // follows here and goes straight into stages_.
    if (!persistence.readPointerPre(in, &pStages, STAGES_NAME, perTypeKey<Stages>()))
    {
        // Read in place into the technique's own vector.
        persistence.readObjectPre(in, &technique.stages_, STAGES_NAME, perTypeKey<Stages>());
        readOwnedStages(in, technique.stages_);
        persistence.readObjectPost(in, &technique.stages_, STAGES_NAME);
    }
    persistence.readPointerPost(in, &pStages, STAGES_NAME, perTypeKey<Stages>());

    unsigned int textured = 0;
    signed int quality = 0;
    in >> textured >> technique.anyStageHasAlpha_ >> technique.anyStageTranslucent_ >> quality;
    technique.texturedStages_ = textured;
    technique.quality_ = quality;
    in >> technique.alternatives_;
    persistence.setRawMode(in, true);
    perReadRaw(in, technique.alphaOverride_);
    persistence.setRawMode(in, false);
    // The stages present decide how many are set.
    technique.setStageCount(std::uint32_t(technique.stages_.size()));
}
