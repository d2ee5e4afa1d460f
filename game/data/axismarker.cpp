/*
 * Draws a coordinate frame as coloured lines: red for x, green for y and blue for z, each with its
 * letter beyond the tip. The size comes from a registry option that the constructor reads, so a
 * changed setting shows only in markers built afterwards.
 */
#include "game/data/axismarker.hpp"

#include "maths/point3d.hpp"
#include "render/colour.hpp"
#include "render/material.hpp"
#include "render/mesh.hpp"
#include "system/registry.hpp"

#include <cstdint>

namespace
{
constexpr float LOD_DISTANCE = 300.0f;

struct AxisMaterials
{
    RenMaterial red{RenColour::red()};
    RenMaterial green{RenColour::green()};
    RenMaterial blue{RenColour::blue()};
};

// The materials are built on the first call and then shared by the markers, instead of being made
// anew for each one.
const AxisMaterials& axisMaterials()
{
    static const AxisMaterials materials;
    return materials;
}
} // namespace

float VLPhysAxisMarker::axisLength()
{
    const auto multiplier = static_cast<std::int32_t>(SysRegistry::instance().queryIntegerValue(
        "in game options", "Axis marker multiplier (x1000)", SysRegistry::CURRENT_USER));
    // The option is in thousandths, so 2500 gives a length of 2.5. Zero, negative and tiny results
    // fall back to 1.0, which keeps the marker visible and its axes the right way round.
    const float length = static_cast<float>(multiplier) / 1000.0f;
    return length < 0.0001f ? 1.0f : length;
}

VLPhysAxisMarker::VLPhysAxisMarker(W4dEntity* pParent, const MexTransform3d& localTransform)
    : W4dCustom(pParent, localTransform, true, LOD_DISTANCE)
{
    const AxisMaterials& m = axisMaterials();
    // For an axis length of 1 the letters are centred at 1.1 and reach 0.1 to either side.
    const float l = axisLength();
    const float e = 1.1f * l;
    const float t = 0.1f * l;
    RenMesh& lines = mesh(0);
    // Each colour starts with the axis line, followed by its letter: two crossing strokes for X,
    // three from one centre for Y, three joined end to end for Z. Each letter lies flat in the
    // plane at right angles to its axis.
    const struct
    {
        MexPoint3d from;
        MexPoint3d to;
        const RenMaterial& material;
    } strokes[] = {
        {MexPoint3d(0, 0, 0), MexPoint3d(l, 0, 0), m.red},
        {MexPoint3d(e, -t, -t), MexPoint3d(e, t, t), m.red},
        {MexPoint3d(e, t, -t), MexPoint3d(e, -t, t), m.red},
        {MexPoint3d(0, 0, 0), MexPoint3d(0, l, 0), m.green},
        {MexPoint3d(0, e, 0), MexPoint3d(t, e, t), m.green},
        {MexPoint3d(0, e, 0), MexPoint3d(-t, e, t), m.green},
        {MexPoint3d(0, e, 0), MexPoint3d(0, e, -t), m.green},
        {MexPoint3d(0, 0, 0), MexPoint3d(0, 0, l), m.blue},
        {MexPoint3d(t, -t, e), MexPoint3d(t, t, e), m.blue},
        {MexPoint3d(t, t, e), MexPoint3d(-t, -t, e), m.blue},
        {MexPoint3d(-t, -t, e), MexPoint3d(-t, t, e), m.blue},
    };
    for (const auto& stroke : strokes)
        lines.addLine(stroke.from, stroke.to, stroke.material);
}

VLPhysAxisMarker::VLPhysAxisMarker(PerConstructor constructor) : W4dCustom(constructor)
{
}

VLPhysAxisMarker::~VLPhysAxisMarker() = default;
