#pragma once

// One texture laid over the whole scene (the fog of war): its coordinates come from the
// camera-space position of every vertex, through a transform and a scale that the game sets.
// A material adds it as one more texture stage in its own pass when its technique leaves room,
// else in a second pass with a material of the global texture's own.
//
// The definition file, tokens lower-cased:
//     texturestage
//     { ... a texture stage block ... }
//     validationtextures v1.tga v2.tga v3.tga
//     allowmultipass true
// Errors are reported through the reader base and do not stop the reading.

#include "maths/transform3d.hpp"
#include "platform/gfx/types.hpp"
#include "render/scale.hpp"
#include "utility/tokeniserparser.hpp"

#include "containers/string.hpp"
#include "containers/vector.hpp"

#include <cstdint>
#include <iosfwd>
#include <memory>

class RenDevice;
class RenIDevice;
class RenITextureStage;
class RenMaterial;
class RenTexture;
class SysPathName;
class UtlLineTokeniser;

class RenGlobalTexture : public UtlTokeniserParser
{
public:
    // Reads the definition (through the packed archive when it is in use, else from disk when
    // the file exists); then sets up the second-pass material.
    explicit RenGlobalTexture(const SysPathName& definitionFile);
    ~RenGlobalTexture();
    RenGlobalTexture(const RenGlobalTexture&) = delete;
    RenGlobalTexture& operator=(const RenGlobalTexture&) = delete;

    // Single texturing takes the global texture in its own pass when every validation texture
    // can be drawn so on this device.
    void loadValidationTextures(RenDevice* pDevice);
    static bool singleTextureCompatible();

    void setTexture(const RenTexture& texture);
    const RenITextureStage* textureStage() const { return pStage_.get(); }
    bool hasTexture() const;
    void setTransform(const MexTransform3d& transform) { transform_ = transform; }
    void setScale(const RenScale& scale) { scale_ = scale; }
    bool allowsMultipass() const { return pMultipassMaterial_ != nullptr; }
    const RenMaterial* multipassMaterial() const { return pMultipassMaterial_.get(); }

    // The texture matrix for a viewport: camera space to the texture's coordinates.
    void apply(const platform::gfx::Matrix& view);
    const platform::gfx::Matrix& textureMatrix() const { return textureMatrix_; }

    // The global texture on stage n of a material's pass (the stages after it disabled).
    void applyAtStage(RenIDevice* pDevice, std::uint32_t stage);
    // The device set up for a pass of the global texture alone: with the multipass material,
    // else with the texture stage over the default material.
    void applySecondPass(RenIDevice* pDevice);

    const string& validationTextureName(std::size_t i) const { return validationNames_[i]; }

    friend std::ostream& operator<<(std::ostream& out, const RenGlobalTexture& texture);

private:
    void read(UtlLineTokeniser& tokeniser);
    void reportNow(UtlLineTokeniser& tokeniser);
    // The texture matrix on the stage, sent again when it was recomputed since.
    void applyTextureMatrix(RenIDevice* pDevice, std::uint32_t stage);

    std::unique_ptr<RenMaterial> pMultipassMaterial_;
    RenScale scale_;
    MexTransform3d transform_;
    std::unique_ptr<RenITextureStage> pStage_;
    platform::gfx::Matrix textureMatrix_ = platform::gfx::Matrix::identity();
    string validationNames_[3];
    ctl_vector<std::uint8_t> dirty_;
};
