#pragma once
// A textured disc of n segments about its placement, radius in view-window units, the texture's
// centre at the disc's centre; for round maps and their rims.

#include "render/2delement.hpp"
#include "render/material.hpp"

#include <cstdint>
#include <ostream>

class RenIColouredTriGroup;

class Ren2dTexturedDisc : public Ren2dElement
{
public:
    Ren2dTexturedDisc(const RenMaterial& material, std::uint32_t nSegments, float radius);
    // The triangle group goes at the end of the frame.
    ~Ren2dTexturedDisc() override;
    Ren2dTexturedDisc(const Ren2dTexturedDisc&) = delete;
    Ren2dTexturedDisc& operator=(const Ren2dTexturedDisc&) = delete;

    const RenMaterial& material() const { return material_; }
    void setMaterial(const RenMaterial& material) { material_ = material; }
    std::uint32_t nSegments() const { return nSegments_; }
    float radius() const { return radius_; }

    void render(const MexTransform2d& placement, double depth, double scale,
                const RenUVTransform* pUVTransform) override;

    const RenIColouredTriGroup& triangleGroup() const { return *pGroup_; }

    friend std::ostream& operator<<(std::ostream& out, const Ren2dTexturedDisc& disc);

private:
    RenMaterial material_;
    std::uint32_t nSegments_;
    float radius_;
    RenIColouredTriGroup* pGroup_;
};
