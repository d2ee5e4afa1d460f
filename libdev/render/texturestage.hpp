#pragma once

// One texture stage as a text block describes it: the texture (and an optional animation
// filter texture), the colour and alpha operations with their arguments, the address mode and
// the magnification filter. Read from the multi-texture files and the global texture file:
//     stage (or any keyword)
//     {
//     texture rock.tga
//     colourop modulate2x
//     colourarg2 current
//     }
// Unknown operation names read as MODULATE, unknown arguments as TEXTURE, unknown address
// words as wrap; none of them is reported.

#include "containers/string.hpp"
#include "render/texture.hpp"
#include "utility/property.hpp"

#include <cstdint>
#include <iosfwd>
#include <string_view>

class PerOstream;
class PerIstream;
class RenIDevice;
class UtlLineTokeniser;

class RenITextureStage
{
public:
    RenITextureStage();
    // Reads the block that follows the tokeniser's current (keyword) line.
    explicit RenITextureStage(UtlLineTokeniser& tokeniser);

    // Values named as the block names them, and back.
    static std::uint32_t operationOf(std::string_view name);
    static std::uint32_t argumentOf(std::string_view name);
    static std::uint32_t addressModeOf(std::string_view word);
    static const char* operationName(std::uint32_t operation);
    static void printArgument(std::ostream& out, std::uint32_t argument);

    std::uint32_t colourOp() const { return std::uint32_t(colourOp_.value()); }
    std::uint32_t colourArg1() const { return std::uint32_t(colourArg1_.value()); }
    std::uint32_t colourArg2() const { return std::uint32_t(colourArg2_.value()); }
    std::uint32_t alphaOp() const { return alphaOp_; }
    std::uint32_t alphaArg1() const { return alphaArg1_; }
    std::uint32_t alphaArg2() const { return alphaArg2_; }
    std::uint32_t addressMode() const { return std::uint32_t(addressMode_.value()); }
    bool bilinear() const { return bilinear_.value(); }
    bool hasAlternativeAlphaOp() const { return hasAltAlphaOp_; }
    std::uint32_t alternativeAlphaOp() const { return altAlphaOp_; }
    const string& textureName() const { return textureName_; }
    const string& filterTextureName() const { return filterTextureName_; }

    void setColourOp(std::uint32_t operation) { colourOp_ = operation; }
    void setColourArg1(std::uint32_t argument) { colourArg1_ = argument; }
    void setColourArg2(std::uint32_t argument) { colourArg2_ = argument; }
    void setAddressMode(std::uint32_t mode) { addressMode_ = mode; }
    void setBilinear(bool on) { bilinear_ = on; }
    void setAlphaOp(std::uint32_t operation);
    void setAlphaArg1(std::uint32_t argument);
    void setAlphaArg2(std::uint32_t argument);

    const RenTexture& texture() const { return texture_; }
    const RenTexture& filterTexture() const { return filterTexture_; }
    void setTexture(const RenTexture& texture) { texture_ = texture; }

    // A texture is there, or the stage asks for none.
    bool isLoaded() const;

    // The stage on the device with the given texture and address mode in place of its own.
    void apply(RenIDevice* pDevice, std::uint32_t stage, const RenTexture& texture, std::uint32_t addressMode) const;
    void apply(RenIDevice* pDevice, std::uint32_t stage) const;

    void print(std::ostream& out) const;
    friend std::ostream& operator<<(std::ostream& out, const RenITextureStage& stage);

    static const char* perClassName() { return "RenITextureStage"; }
    friend void perWrite(PerOstream& out, const RenITextureStage& stage);
    friend void perRead(PerIstream& in, RenITextureStage& stage);

private:
    // The operation that replaces a modulation by the texture's alpha when it has none.
    void updateAlternativeAlphaOp();
    void loadTextures();
    void printOperation(std::ostream& out, std::uint32_t operation, std::uint32_t arg1, std::uint32_t arg2) const;

    RenTexture texture_;
    RenTexture filterTexture_;
    UtlProperty<unsigned long> colourOp_ = 4;
    UtlProperty<unsigned long> colourArg1_ = 2;
    UtlProperty<unsigned long> colourArg2_ = 0;
    UtlProperty<unsigned long> addressMode_ = 1;
    UtlProperty<bool> bilinear_ = true;
    std::uint32_t alphaOp_ = 4;
    std::uint32_t alphaArg1_ = 2;
    std::uint32_t alphaArg2_ = 0;
    string textureName_;
    string filterTextureName_;
    bool hasAltAlphaOp_ = false;
    std::uint32_t altAlphaOp_ = 0;
};
