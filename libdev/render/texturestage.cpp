/*
 * Turns a text block or a saved record into the settings of one texture stage, and sends them to
 * the device through the texture state manager. Names from the block become numeric operations,
 * arguments and address modes by table lookup, and the same tables turn numbers back into names
 * for printing. The alpha operation and its two arguments also determine a derived alternative
 * operation, which is recomputed whenever one of the three is set. Applying a stage picks between
 * the two according to the texture actually drawn, so the configured values themselves are not
 * altered.
 */
#include "render/texturestage.hpp"

#include "render/d3dchecker.hpp"
#include "render/impl/devicei.hpp"
#include "render/texbody.hpp"
#include "render/texmanager.hpp"
#include "render/texturestatemanager.hpp"

#include "persistence/persistence.hpp"
#include "persistence/string.hpp"
#include "platform/gfx/types.hpp"
#include "utility/parser.hpp"
#include "utility/tokeniserparser.hpp"

#include <ostream>

namespace gfx = platform::gfx;
using TSS = gfx::StageState;

namespace
{
// Indexed by operation value 1 to 24.
const char* const operationNames[] = {
    "DISABLE",
    "SELECTARG1",
    "SELECTARG2",
    "MODULATE",
    "MODULATE2X",
    "MODULATE4X",
    "ADD",
    "ADDSIGNED",
    "ADDSIGNED2X",
    "SUBTRACT",
    "ADDSMOOTH",
    "BLENDDIFFUSEALPHA",
    "BLENDTEXTUREALPHA",
    "BLENDFACTORALPHA",
    "BLENDTEXTUREALPHAPM",
    "BLENDCURRENTALPHA",
    "PREMODULATE",
    "MODULATEALPHA_ADDCOLOR",
    "MODULATECOLOR_ADDALPHA",
    "MODULATEINVALPHA_ADDCOLOR",
    "MODULATEINVCOLOR_ADDALPHA",
    "BUMPENVMAP",
    "BUMPENVMAPLUMINANCE",
    "DOTPRODUCT3",
};
// Taken from the table, so the lookup loop and the range check in operationName follow when a name
// is added. The order of the table is the numbering, so entries can't be moved.
constexpr std::uint32_t operationCount = sizeof operationNames / sizeof operationNames[0];

// Indexed by argument value 0 to 3.
const char* const argumentNames[] = {"DIFFUSE", "CURRENT", "TEXTURE", "TFACTOR"};

// SELECTARG2 passes its second argument through and DISABLE takes none, so printing leaves the
// first argument out for both.
bool usesArg1(std::uint32_t operation)
{
    return operation != gfx::textureOp::disable && operation != gfx::textureOp::selectArg2;
}

// The mirror case: SELECTARG1 and DISABLE have no use for the second argument.
bool usesArg2(std::uint32_t operation)
{
    return operation != gfx::textureOp::disable && operation != gfx::textureOp::selectArg1;
}

// The word "none", in exactly this spelling, gives an empty texture without asking the texture
// manager; other names go to the manager.
RenTexture loadStageTexture(const string& name)
{
    if (name == "none")
        return RenTexture();
    return RenTexManager::instance().createTexture(name.view(), true);
}
} // namespace

// The member defaults already modulate texture alpha with diffuse alpha, so the derived operation
// has to be worked out here too: it becomes selectArg2.
RenITextureStage::RenITextureStage()
{
    updateAlternativeAlphaOp();
}

// Each found flag separates a key missing from the block from one that was given, so missing keys
// leave the member defaults in force. Values are first parsed into locals and converted after
// parse() has filled them.
RenITextureStage::RenITextureStage(UtlLineTokeniser& tokeniser)
{
    string colourOp, colourArg1, colourArg2, alphaOp, alphaArg1, alphaArg2, addressMode;
    bool textureFound = false, colourOpFound = false, colourArg1Found = false, colourArg2Found = false;
    bool alphaOpFound = false, alphaArg1Found = false, alphaArg2Found = false, addressModeFound = false;
    bool coordinateIndexFound = false, envMapFound = false, bilinearFound = false;
    std::int32_t coordinateIndex = 0;
    bool envMap = false;
    bool bilinear = true;

    UtilityParser parser(tokeniser, false);
    parser.addString("Texture", &textureName_, &textureFound);
    parser.addString("AnimationFilterTexture", &filterTextureName_, "");
    parser.addString("colourOp", &colourOp, &colourOpFound);
    parser.addString("colourArg1", &colourArg1, &colourArg1Found);
    parser.addString("colourArg2", &colourArg2, &colourArg2Found);
    parser.addString("alphaOp", &alphaOp, &alphaOpFound);
    parser.addString("alphaArg1", &alphaArg1, &alphaArg1Found);
    parser.addString("alphaArg2", &alphaArg2, &alphaArg2Found);
    parser.addString("addressMode", &addressMode, &addressModeFound);
    // Accepted and ignored: the stages always take texture coordinate set 0.
    parser.addInt("coordinateIndex", &coordinateIndex, &coordinateIndexFound);
    parser.addBool("envmap", &envMap, &envMapFound);
    parser.addBool("bilinear", &bilinear, &bilinearFound);
    parser.parse();

    // Textures are loaded before the environment map flag is handled, because that step needs to
    // know whether texture_ is null. The filter texture is loaded by the same call, so a block
    // without a Texture key loads neither.
    if (textureFound)
        loadTextures();
    if (colourOpFound)
        colourOp_ = operationOf(colourOp.view());
    if (colourArg1Found)
        colourArg1_ = argumentOf(colourArg1.view());
    if (colourArg2Found)
        colourArg2_ = argumentOf(colourArg2.view());
    // The alpha values go through the setters, which keep the derived operation in step; the
    // colour values have nothing derived from them and are assigned directly.
    if (alphaOpFound)
        setAlphaOp(operationOf(alphaOp.view()));
    if (alphaArg1Found)
        setAlphaArg1(argumentOf(alphaArg1.view()));
    if (alphaArg2Found)
        setAlphaArg2(argumentOf(alphaArg2.view()));
    if (addressModeFound)
        addressMode_ = addressModeOf(addressMode.view());
    if (bilinearFound)
        bilinear_ = bilinear;
    // The flag lives on the shared texture body; the "no texture" body is everyone's and keeps it off.
    if (envMapFound && !texture_.isNull())
        texture_.setEnvironmentMap(envMap);
    // Needed for a block that has no alpha keys, where none of the setters above has run.
    updateAlternativeAlphaOp();
}

// Works from the stored names, so both must be set first; the constructor and perRead share it. An
// empty filter name leaves filterTexture_ as it is.
void RenITextureStage::loadTextures()
{
    texture_ = loadStageTexture(textureName_);
    if (!filterTextureName_.empty())
        filterTexture_ = RenTexManager::instance().createTexture(filterTextureName_.view(), true);
}

// Operation values start at 1 while the table starts at 0, hence the added one: "ADD" is at index
// 6 and gives 7.
std::uint32_t RenITextureStage::operationOf(std::string_view name)
{
    for (std::uint32_t i = 0; i < operationCount; ++i)
        if (UtlTokeniserParser::match(name, operationNames[i]))
            return i + 1;
    return gfx::textureOp::modulate;
}

// Argument values start at 0, so the index is the value itself: "CURRENT" gives 1. The names carry
// no modifier flags, so a block can't ask for a complement or an alpha replicate.
std::uint32_t RenITextureStage::argumentOf(std::string_view name)
{
    for (std::uint32_t i = 0; i < 4; ++i)
        if (UtlTokeniserParser::match(name, argumentNames[i]))
            return i;
    return gfx::textureArg::texture;
}

// Compared exactly, unlike the operation and argument names, which go through the tokeniser's
// match: "Clamp" with a capital reads as wrap.
std::uint32_t RenITextureStage::addressModeOf(std::string_view word)
{
    if (word == "clamp")
        return gfx::address::clamp;
    if (word == "mirror")
        return gfx::address::mirror;
    return gfx::address::wrap;
}

// The reverse of operationOf: 7 reads index 6, "ADD". The range check keeps 0 and values above the
// table from indexing outside it.
const char* RenITextureStage::operationName(std::uint32_t operation)
{
    if (operation >= 1 && operation <= operationCount)
        return operationNames[operation - 1];
    return "unrecognised texture operation";
}

// The low four bits select the source and the modifier flags are tested separately, so a texture
// argument with the complement flag prints as TEXTURE|D3DTA_COMPLEMENT. Selections of 4 and above
// have no table entry and get the fallback text.
void RenITextureStage::printArgument(std::ostream& out, std::uint32_t argument)
{
    const std::uint32_t select = argument & 0x0F;
    out << (select < 4 ? argumentNames[select] : "unrecognised texture argument");
    if (argument & gfx::textureArg::complement)
        out << "|D3DTA_COMPLEMENT";
    if (argument & gfx::textureArg::alphaReplicate)
        out << "|D3DTA_ALPHAREPLICATE";
}

// Changes to alphaOp_, alphaArg1_ or alphaArg2_ must be followed by updateAlternativeAlphaOp, or
// apply could substitute an operation that belongs to the old values. The two argument setters
// below do the same.
void RenITextureStage::setAlphaOp(std::uint32_t operation)
{
    alphaOp_ = operation;
    updateAlternativeAlphaOp();
}

void RenITextureStage::setAlphaArg1(std::uint32_t argument)
{
    alphaArg1_ = argument;
    updateAlternativeAlphaOp();
}

void RenITextureStage::setAlphaArg2(std::uint32_t argument)
{
    alphaArg2_ = argument;
    updateAlternativeAlphaOp();
}

// Only a plain modulation with the texture as one argument has an alternative: the operation that
// selects the other argument. With texture times diffuse it is selectArg2, which passes the
// diffuse alpha unchanged. Arguments are compared whole, so a texture argument with a modifier
// flag does not count. The result is cleared first, so an early return leaves no stale
// alternative.
void RenITextureStage::updateAlternativeAlphaOp()
{
    hasAltAlphaOp_ = false;
    altAlphaOp_ = 0;
    if (alphaOp_ != gfx::textureOp::modulate)
        return;
    if (alphaArg1_ == gfx::textureArg::texture)
    {
        hasAltAlphaOp_ = true;
        altAlphaOp_ = gfx::textureOp::selectArg2;
    }
    else if (alphaArg2_ == gfx::textureArg::texture)
    {
        hasAltAlphaOp_ = true;
        altAlphaOp_ = gfx::textureOp::selectArg1;
    }
}

// A stage set to "none" has a null texture on purpose, so the name has to be checked as well. A
// default stage with neither name nor texture counts as not loaded.
bool RenITextureStage::isLoaded() const
{
    return !texture_.isNull() || textureName_ == "none";
}

void RenITextureStage::apply(RenIDevice* pDevice, std::uint32_t stageNo) const
{
    apply(pDevice, stageNo, texture_, addressMode());
}

// Everything goes through the state manager rather than straight to the device, so its record
// stays true and unchanged values cost no device call. The texture and address mode come from the
// parameters, while the remaining settings are the stage's own.
void RenITextureStage::apply(RenIDevice* pDevice, std::uint32_t stageNo, const RenTexture& texture,
                             std::uint32_t adMode) const
{
    RenTextureStateManager* pMgr = pDevice->pTextureStateManager();
    RenD3DChecker& checker = renD3DChecker();
    pMgr->setTexture(stageNo, texture);
    checker.checkResult(pMgr->setState(stageNo, TSS::addressU, adMode),
                        "TextureStage:289 pMgr->setState(stageNo, D3DTSS_ADDRESSU, adMode)");
    checker.checkResult(pMgr->setState(stageNo, TSS::addressV, adMode),
                        "TextureStage:290 pMgr->setState(stageNo, D3DTSS_ADDRESSV, adMode)");
    checker.checkResult(pMgr->setState(stageNo, TSS::colourOp, colourOp()),
                        "TextureStage:292 pMgr->setState(stageNo, D3DTSS_COLOROP, colourOp())");
    checker.checkResult(pMgr->setState(stageNo, TSS::colourArg1, colourArg1()),
                        "TextureStage:293 pMgr->setState(stageNo, D3DTSS_COLORARG1, colourArg1())");
    checker.checkResult(pMgr->setState(stageNo, TSS::colourArg2, colourArg2()),
                        "TextureStage:294 pMgr->setState(stageNo, D3DTSS_COLORARG2, colourArg2())");
    // Decided here and not in advance, because the texture passed in may differ from the stage's
    // own. For texture times diffuse, a texture without alpha gets selectArg2 and one with alpha
    // keeps modulate.
    const std::uint32_t correctedAlphaOp = hasAltAlphaOp_ && !texture.hasAlpha() ? altAlphaOp_ : alphaOp_;
    checker.checkResult(pMgr->setState(stageNo, TSS::alphaOp, correctedAlphaOp),
                        "TextureStage:297 pMgr->setState(stageNo, D3DTSS_ALPHAOP, correctedAlphaOp)");
    checker.checkResult(pMgr->setState(stageNo, TSS::alphaArg1, alphaArg1()),
                        "TextureStage:298 pMgr->setState(stageNo, D3DTSS_ALPHAARG1, alphaArg1())");
    checker.checkResult(pMgr->setState(stageNo, TSS::alphaArg2, alphaArg2()),
                        "TextureStage:299 pMgr->setState(stageNo, D3DTSS_ALPHAARG2, alphaArg2())");
    // Only magnification is chosen by the stage; the mip filter was already set by the manager's
    // setTexture, according to the texture's mipmaps.
    if (bilinear())
        checker.checkResult(pMgr->setState(stageNo, TSS::magFilter, gfx::filter::linear),
                            "TextureStage:303 pMgr->setState(stageNo, D3DTSS_MAGFILTER, D3DTEXF_LINEAR)");
    else
        checker.checkResult(pMgr->setState(stageNo, TSS::magFilter, gfx::filter::point),
                            "TextureStage:305 pMgr->setState(stageNo, D3DTSS_MAGFILTER, D3DTEXF_POINT)");
    // Ordinary textures must put the coordinate index back to 0, since a stage keeps its last
    // value and could otherwise still hold what an environment map left there.
    if (texture.isEnvironmentMap())
        texture.body().applyEnvironmentMapCoords(pDevice, stageNo);
    else
        checker.checkResult(pMgr->setState(stageNo, TSS::texCoordIndex, 0),
                            "TextureStage:320 pMgr->setState(stageNo, D3DTSS_TEXCOORDINDEX, 0)");
}

// Lists only the arguments the operation uses: "MODULATE (TEXTURE, DIFFUSE)", "SELECTARG2
// (DIFFUSE)", or "DISABLE" with no brackets.
void RenITextureStage::printOperation(std::ostream& out, std::uint32_t operation, std::uint32_t arg1,
                                      std::uint32_t arg2) const
{
    out << operationName(operation);
    const bool one = usesArg1(operation);
    const bool two = usesArg2(operation);
    if (one || two)
    {
        out << " (";
        if (one)
            printArgument(out, arg1);
        if (one && two)
            out << ", ";
        if (two)
            printArgument(out, arg2);
        out << ")";
    }
    out << '\n';
}

// Shows the alpha operation as configured, with the alternative on its own line, because the
// choice between them depends on the texture at apply time. The filter texture appears only when
// it differs from the main one.
void RenITextureStage::print(std::ostream& out) const
{
    out << "  Texture:    ";
    if (isLoaded())
        out << texture_ << '\n';
    else
        out << textureName_ << " (not loaded)\n";
    out << "  Colour:     ";
    printOperation(out, colourOp(), colourArg1(), colourArg2());
    out << "  Alpha:      ";
    printOperation(out, alphaOp_, alphaArg1_, alphaArg2_);
    if (!(filterTexture_ == texture_))
        out << "  Filter texture: " << filterTexture_ << '\n';
    out << "  Bilinear:   " << (bilinear() ? "on" : "off") << '\n';
    out << "  AltAlphaOp: " << (hasAltAlphaOp_ ? operationName(altAlphaOp_) : "<none>") << '\n';
}

std::ostream& operator<<(std::ostream& out, const RenITextureStage& stage)
{
    stage.print(out);
    return out;
}

// The order and the widths written here are the stored format, and perRead must match them field
// by field. Textures are stored by name only.
void perWrite(PerOstream& out, const RenITextureStage& stage)
{
    out << stage.textureName_ << stage.filterTextureName_;
    out << stage.colourOp_ << stage.colourArg1_ << stage.colourArg2_;
    out << static_cast<unsigned long>(stage.alphaOp_) << static_cast<unsigned long>(stage.alphaArg1_)
        << static_cast<unsigned long>(stage.alphaArg2_);
    out << stage.addressMode_ << stage.bilinear_;
    out << stage.hasAltAlphaOp_ << static_cast<unsigned long>(stage.altAlphaOp_);
}

// The alpha values were written as unsigned long, so they are read into locals of that type and
// then narrowed.
void perRead(PerIstream& in, RenITextureStage& stage)
{
    unsigned long alphaOp = 0, alphaArg1 = 0, alphaArg2 = 0, altAlphaOp = 0;
    in >> stage.textureName_ >> stage.filterTextureName_;
    in >> stage.colourOp_ >> stage.colourArg1_ >> stage.colourArg2_;
    in >> alphaOp >> alphaArg1 >> alphaArg2;
    in >> stage.addressMode_ >> stage.bilinear_;
    in >> stage.hasAltAlphaOp_ >> altAlphaOp;
    // Nothing is lost in narrowing, as perWrite widened these from 32 bits. The setters are
    // bypassed because the derived operation is itself part of the record.
    stage.alphaOp_ = std::uint32_t(alphaOp);
    stage.alphaArg1_ = std::uint32_t(alphaArg1);
    stage.alphaArg2_ = std::uint32_t(alphaArg2);
    stage.altAlphaOp_ = std::uint32_t(altAlphaOp);
    // Textures are loaded only after a complete read, so a broken stream does not request one by a
    // partial name. Otherwise the stage keeps the texture handles it had.
    if (!in.failed() && !stage.textureName_.empty())
        stage.loadTextures();
}
