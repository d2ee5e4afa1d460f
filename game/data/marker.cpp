/*
 * Builds the health bar as a single camera-facing mesh of two quadrilaterals, one for the full
 * part and one for the empty part. The constructor takes size and height from the actor's class,
 * shared settings from the general data, and the texture style from a registry value read once.
 * The geometry is fixed after construction, so another health value needs another marker.
 */
#include "game/data/marker.hpp"

#include "containers/vector.hpp"
#include "game/data/actor.hpp"
#include "game/data/dataparser.hpp"
#include "game/data/generaldata.hpp"
#include "game/data/objectdata.hpp"
#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "render/boundingvolume.hpp"
#include "render/material.hpp"
#include "render/mesh.hpp"
#include "render/texmanager.hpp"
#include "render/texture.hpp"
#include "render/ttfpolygon.hpp"
#include "system/registry.hpp"
#include "world/entity.hpp"

#include <cctype>

namespace
{
constexpr float LOD_DISTANCE = 300.0f;

// Two quadrilaterals: the full part 0, 1, 5, 4 and the empty part 2, 3, 7, 6.
const RenTTFPolygon::Indices& barIndices()
{
    // Each quadrilateral is two triangles: 0, 1, 4 and 5, 4, 1 for the full part, then 2, 3, 6 and
    // 7, 6, 3 for the empty one.
    static const RenTTFPolygon::Indices indices = [] {
        RenTTFPolygon::Indices result;
        for (std::uint16_t index : {0, 1, 4, 5, 4, 1, 2, 3, 6, 7, 6, 3})
            result.push_back(index);
        return result;
    }();
    return indices;
}

const RenTexture& barTexture()
{
    // Created on the first call and kept, so a texture name changed by a later reload of the data
    // is not picked up.
    static const RenTexture texture =
        RenTexManager::instance().createTexture(VLPhysDataParser::instance().generalData().healthBarTexture());
    return texture;
}

// Only the text is folded, so the word must be given in lower case.
bool equalIgnoringCase(const string& text, std::string_view word)
{
    if (text.length() != word.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text.c_str()[i])) != word[i])
            return false;
    return true;
}
} // namespace

VLPhysMarker::ForegroundBehaviour VLPhysMarker::foregroundBehaviour()
{
    static const ForegroundBehaviour behaviour = [] {
        const string value = SysRegistry::instance().queryStringValue("in game options\\health bar",
                                                                      "foreground behaviour", SysRegistry::CURRENT_USER);
        // Any value other than "reveal" selects SHRINK.
        return equalIgnoringCase(value, "reveal") ? REVEAL : SHRINK;
    }();
    return behaviour;
}

VLPhysMarker::VLPhysMarker(const VLPhysActor& actor, double healthPercentage)
    : W4dCustom(&actor.entity(), MexTransform3d(), true, LOD_DISTANCE), fraction_(healthPercentage * 0.01)
{
    doNotLight(true);
    const VLPhysObjectData* pClass = actor.objectData();
    // Without a class there are no dimensions to build from, and the marker stays without a bar.
    if (!pClass)
        return;
    const ForegroundBehaviour behaviour = foregroundBehaviour();
    RenMaterial material;
    material.setTexture(barTexture());
    material.setEmissive(RenColour::white());

    const VLPhysGeneralData& general = VLPhysDataParser::instance().generalData();
    // A class without a height of its own falls back on the top of the entity's bounding box.
    const float top = pClass->hasHeight() ? pClass->height() : actor.entity().boundingVolume().box().maxCorner().z();
    const float a = pClass->healthBarLength() * 0.5f;
    const float f = static_cast<float>(fraction_);
    const float anchorZ = pClass->healthBarOffset() + top;
    // The x at which full meets empty, on a bar running from -a to a. With a = 2 and f = 0.25 it
    // is -1, a quarter of the way along.
    const float s = a * 2.0f * (f - 0.5f);
    const float h = general.healthBarHeight();
    const float y1 = a + h * 0.5f;
    const float y0 = a - h * 0.5f;
    // Points 1 and 2, and likewise 5 and 6, coincide but stay separate vertices, because the two
    // parts need different texture coordinates there.
    const MexPoint2d points[8] = {MexPoint2d(-a, y1), MexPoint2d(s, y1), MexPoint2d(s, y1), MexPoint2d(a, y1),
                                  MexPoint2d(-a, y0), MexPoint2d(s, y0), MexPoint2d(s, y0), MexPoint2d(a, y0)};
    RenTTFAdaptor bar(points, 8, &barIndices());
    bar.setPosition(MexPoint3d(0, 0, anchorZ));
    bar.setMaterial(material);
    bar.setDepthOffset(-general.healthBarDepthOffset());

    // The second texture coordinate runs from 1 at the bar's left end to 0 at its right. At f =
    // 0.25 the empty part covers 0.75 to 0.
    const float empty = 1.0f - f;
    bar.setVertexUV(0, MexPoint2d(0.5f, 1.0f));
    bar.setVertexUV(4, MexPoint2d(1.0f, 1.0f));
    bar.setVertexUV(3, MexPoint2d(0.0f, 0.0f));
    bar.setVertexUV(7, MexPoint2d(0.5f, 0.0f));
    bar.setVertexUV(2, MexPoint2d(0.0f, empty));
    bar.setVertexUV(6, MexPoint2d(0.5f, empty));
    // At f = 0.25 REVEAL ends the full part at 0.75, matching the empty part's start, while SHRINK
    // fits the whole stretch from 1 to 0 into it.
    const float fullEnd = behaviour == REVEAL ? empty : 0.0f;
    bar.setVertexUV(1, MexPoint2d(0.5f, fullEnd));
    bar.setVertexUV(5, MexPoint2d(1.0f, fullEnd));
    mesh(0).addTTF(bar);
}

VLPhysMarker::VLPhysMarker(PerConstructor constructor) : W4dCustom(constructor)
{
}

VLPhysMarker::~VLPhysMarker() = default;

bool VLPhysMarker::intersectsLine(const MexLine3d&, float*, Accuracy) const
{
    return false;
}

void perWrite(PerOstream& out, const VLPhysMarker& marker)
{
    // Only the base part is stored; the health fraction is not in the stream.
    perWrite(out, static_cast<const W4dCustom&>(marker));
}

void perRead(PerIstream& in, VLPhysMarker& marker)
{
    perRead(in, static_cast<W4dCustom&>(marker));
}
