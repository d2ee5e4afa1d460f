#pragma once
// A drawable piece with a material (a triangle group, a screen polygon) that either draws at
// once or, when it must be blended in depth order, defers itself to the viewport's
// alpha-sorted list.

#include "render/material.hpp"

#include <ostream>

class RenIDevice;
class RenUVTransform;

class RenIDeferrableRenderable
{
public:
    RenIDeferrableRenderable() = default;
    explicit RenIDeferrableRenderable(const RenMaterial& material) : material_(material) {}
    RenIDeferrableRenderable(const RenIDeferrableRenderable&) = default;
    RenIDeferrableRenderable& operator=(const RenIDeferrableRenderable&) = default;

    virtual void print(std::ostream& out) const = 0;
    virtual ~RenIDeferrableRenderable() = default;
    // Draws now with the material.
    virtual void render(RenIDevice* pDevice, const RenMaterial& material, bool withGlobalTexture) = 0;
    // Puts the light manager in the state this kind is drawn in.
    virtual void prepareLighting(RenIDevice* pDevice) = 0;
    // The view-space depth that orders the piece among the translucent ones.
    virtual float depth(RenIDevice* pDevice) const = 0;

    // The entry every drawer uses: draws at once, or defers to the device's current alpha-sorted
    // list when the material (or the device alpha factor) needs blending in depth order. The UV
    // transform may be null.
    void renderOrDefer(RenIDevice* pDevice, const RenMaterial& material, const RenUVTransform* pUVTransform,
                       bool withGlobalTexture);

    const RenMaterial& material() const { return material_; }
    void material(const RenMaterial& material) { material_ = material; }

protected:
    RenMaterial material_;
};

// The UV transform (when given) on the stages of the body's texture effect (when it has one).
class RenIMatBody;
void renApplyUVTransform(RenIDevice* pDevice, const RenIMatBody& body, const RenUVTransform* pUVTransform);

// The renderable's print, or "null RenIDeferrableRenderable ptr".
void renPrintDeferrable(std::ostream& out, const RenIDeferrableRenderable* pRenderable);
