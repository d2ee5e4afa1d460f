#pragma once
// A textured rectangle on the screen, width by height view-window units before scaling,
// centred on its placement; or, pixel-aligned, with whole-pixel corners about the pixel under
// the placement. Corner UVs default to the whole texture and may be changed in place.

#include "render/2delement.hpp"
#include "render/material.hpp"

#include "maths/point2d.hpp"

#include <ostream>

class RenIColouredTriGroup;

class Ren2dTexturedQuad : public Ren2dElement
{
public:
    Ren2dTexturedQuad(const RenMaterial& material, float width, float height);
    // The triangle group goes at the end of the frame.
    ~Ren2dTexturedQuad() override;
    Ren2dTexturedQuad(const Ren2dTexturedQuad&) = delete;
    Ren2dTexturedQuad& operator=(const Ren2dTexturedQuad&) = delete;

    const RenMaterial& material() const { return material_; }
    void setMaterial(const RenMaterial& material) { material_ = material; }
    float width() const { return width_; }
    float height() const { return height_; }
    // 0 top left, 1 top right, 2 bottom left, 3 bottom right.
    MexPoint2d& uv(std::size_t index) { return uvs_[index]; }
    void setPixelAligned(bool on) { pixelAligned_ = on; }
    bool isPixelAligned() const { return pixelAligned_; }

    void render(const MexTransform2d& placement, double depth, double scale,
                const RenUVTransform* pUVTransform) override;

    const RenIColouredTriGroup& triangleGroup() const { return *pGroup_; }

    friend std::ostream& operator<<(std::ostream& out, const Ren2dTexturedQuad& quad);

private:
    RenIColouredTriGroup* pGroup_;
    RenMaterial material_;
    float width_;
    float height_;
    MexPoint2d uvs_[4] = {MexPoint2d(0, 0), MexPoint2d(1, 0), MexPoint2d(0, 1), MexPoint2d(1, 1)};
    bool pixelAligned_ = false;
};
