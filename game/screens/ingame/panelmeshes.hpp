#pragma once
// Mesh edits of the heads-up dials and portraits: the clock wedge boundary of a dial (a fan of n
// wedges round the model's origin whose rim vertex b is vertex CLOCK_VERTEX_TABLE[b]) and the fill
// of a quad that rises with a fraction (vertices 0 and 1 its moving edge, vertex 4 at the full
// height, vertex 2 at the empty one). Both edit the level-0 mesh in place: an entity copied from a
// prototype shares its mesh with the prototype's other copies until vlGuiUseOwnMesh gives it one
// of its own, so callers do that once before the first edit.

#include <array>
#include <cstdint>

class W4dEntity;
class W4dPhysicalObject;

inline constexpr std::array<std::uint16_t, 24> CLOCK_VERTEX_TABLE{19, 20, 21, 22, 23, 24, 2, 1, 3, 4, 5, 6,
                                                                 7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18};
inline constexpr float CLOCK_RADIUS = 61.44f;
inline constexpr float CLOCK_TEXTURE_RADIUS = 0.48f;

// The dial segment counts the table serves.
inline bool vlGuiIsClockSegmentCount(std::uint32_t n)
{
    return n >= 2 && n <= CLOCK_VERTEX_TABLE.size();
}

// Moves the boundary vertex to the angle (degrees clockwise from the top of the dial) and returns
// the boundary index b: the whole wedges covered, rounded to nearest and held to 1..n - 1. Nothing
// is moved, and 0 returned, for a segment count the table does not serve or a mesh too small.
std::uint32_t setClockBoundary(W4dPhysicalObject& physicalObject, double angleDegrees, std::uint32_t segmentCount,
                               float radius, float textureRadius);

// The quad filled to the fraction along its height; axis 1 moves the second texture coordinate
// of the moving edge, any other axis the first. Nothing without a physical object or a level-0
// fixed mesh of at least 5 vertices.
void setQuadFill(W4dEntity& entity, double fraction, int axis);

// The entity's level-0 fixed mesh made its own (a copy no other entity draws); false when it has
// none.
bool vlGuiUseOwnMesh(W4dEntity& entity);
// The number of level-0 materials; 0 without a mesh.
std::uint32_t vlGuiMaterialCount(const W4dEntity& entity);
