/*
 * Defines the vertex records as plain structs whose member order is the layout the graphics device
 * reads. Each struct carries its own format code, material source and name as constants, so
 * templates such as RenIVertexData can work from the type alone. Members follow the order the FVF
 * code demands: position, then rhw or weights, normal, colours and uv. The assertions at the end
 * stop the build when an edit moves a checked field or changes a record's size.
 */
#pragma once

// The six vertex record kinds: the bytes of one vertex in a vertex buffer, their vertex shader
// (FVF) codes and the diffuse material source each draws with. Colours are D3DCOLOR values
// (alpha in the top byte, then red, green, blue). Layouts are fixed: the records go into the
// cached model files as they lie in memory.

#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "maths/vec3.hpp"

#include <cstddef>
#include <cstdint>
#include <iosfwd>

struct RenIBasicVertex
{
    // 0x002 position + 0x010 normal + 0x100 one uv set. The code and the members must change
    // together: 12 + 12 + 8 = 32 bytes.
    static constexpr std::uint32_t fvf = 0x112;
    static constexpr std::uint32_t diffuseMaterialSource = 0; // material
    static constexpr const char* kindName = "RenIBasicVertex";

    RenIBasicVertex() = default;
    RenIBasicVertex(const MexPoint3d& position, const MexVec3& normal, const MexPoint2d& uv)
        : x(position.x()), y(position.y()), z(position.z()), nx(normal.x()), ny(normal.y()), nz(normal.z()),
          tu(uv.x()), tv(uv.y())
    {
    }

    float x = 0, y = 0, z = 0;
    float nx = 0, ny = 0, nz = 0;
    float tu = 0, tv = 0;
};

struct RenIColouredVertex
{
    // 0x112 plus 0x040 for a diffuse colour, which puts colour between normal and uv and makes the
    // record 36 bytes.
    static constexpr std::uint32_t fvf = 0x152;
    static constexpr std::uint32_t diffuseMaterialSource = 1; // colour 1
    static constexpr const char* kindName = "RenIColouredVertex";

    RenIColouredVertex() = default;
    // Opaque white.
    RenIColouredVertex(const MexPoint3d& position, const MexVec3& normal, const MexPoint2d& uv)
        : x(position.x()), y(position.y()), z(position.z()), nx(normal.x()), ny(normal.y()), nz(normal.z()),
          tu(uv.x()), tv(uv.y())
    {
    }

    float x = 0, y = 0, z = 0;
    float nx = 0, ny = 0, nz = 0;
    std::uint32_t colour = 0xFFFFFFFF;
    float tu = 0, tv = 0;
};

struct RenITLVertex
{
    // 0x004 position with rhw + 0x040 diffuse + 0x080 specular + 0x100 one uv set. There is no
    // normal, since such vertices arrive already transformed and lit.
    static constexpr std::uint32_t fvf = 0x1C4;
    static constexpr std::uint32_t diffuseMaterialSource = 1;
    static constexpr const char* kindName = "RenITLVertex";

    RenITLVertex() = default;
    RenITLVertex(float sx, float sy, float sz, float w, std::uint32_t diffuseColour, std::uint32_t specularColour,
                 const MexPoint2d& uv)
        : x(sx), y(sy), z(sz), rhw(w), diffuse(diffuseColour), specular(specularColour), tu(uv.x()), tv(uv.y())
    {
    }

    // An rhw of 1 leaves a screen position without perspective.
    float x = 0, y = 0, z = 0, rhw = 1;
    std::uint32_t diffuse = 0xFFFFFFFF;
    std::uint32_t specular = 0;
    float tu = 0, tv = 0;
};

struct RenIBlend1Vertex
{
    // Same code and layout as RenIBasicVertex; a separate type keeps its own name when printed and
    // saved.
    static constexpr std::uint32_t fvf = 0x112;
    static constexpr std::uint32_t diffuseMaterialSource = 0;
    static constexpr const char* kindName = "RenIBlend1Vertex";

    RenIBlend1Vertex() = default;
    RenIBlend1Vertex(const MexPoint3d& position, const MexVec3& normal, const MexPoint2d& uv)
        : x(position.x()), y(position.y()), z(position.z()), nx(normal.x()), ny(normal.y()), nz(normal.z()),
          tu(uv.x()), tv(uv.y())
    {
    }

    float x = 0, y = 0, z = 0;
    float nx = 0, ny = 0, nz = 0;
    float tu = 0, tv = 0;
};

// Blended over two matrices: one weight, the second is implied.
struct RenIBlend2Vertex
{
    // 0x006 position with one weight + 0x010 + 0x100. The weight sits straight after the position,
    // which moves the normal to byte 16.
    static constexpr std::uint32_t fvf = 0x116;
    static constexpr std::uint32_t diffuseMaterialSource = 0;
    static constexpr const char* kindName = "RenIBlend2Vertex";

    float x = 0, y = 0, z = 0;
    float weight = 0;
    float nx = 0, ny = 0, nz = 0;
    float tu = 0, tv = 0;
};

// Blended over four matrices: three weights, the fourth is implied.
struct RenIBlend4Vertex
{
    // 0x00A position with three weights + 0x010 + 0x100.
    static constexpr std::uint32_t fvf = 0x11A;
    static constexpr std::uint32_t diffuseMaterialSource = 0;
    static constexpr const char* kindName = "RenIBlend4Vertex";

    float x = 0, y = 0, z = 0;
    // The implied weight is one minus these: 0.5, 0.25 and 0.125 leave 0.125.
    float weights[3] = {0, 0, 0};
    float nx = 0, ny = 0, nz = 0;
    float tu = 0, tv = 0;
};

// The offsets catch a swap of members that would leave the size unchanged.
static_assert(sizeof(RenIBasicVertex) == 32 && offsetof(RenIBasicVertex, tu) == 24);
static_assert(sizeof(RenIColouredVertex) == 36 && offsetof(RenIColouredVertex, colour) == 24 &&
              offsetof(RenIColouredVertex, tu) == 28);
static_assert(sizeof(RenITLVertex) == 32 && offsetof(RenITLVertex, diffuse) == 16 &&
              offsetof(RenITLVertex, specular) == 20 && offsetof(RenITLVertex, tu) == 24);
static_assert(sizeof(RenIBlend1Vertex) == 32);
static_assert(sizeof(RenIBlend2Vertex) == 36 && offsetof(RenIBlend2Vertex, nx) == 16 &&
              offsetof(RenIBlend2Vertex, tu) == 28);
static_assert(sizeof(RenIBlend4Vertex) == 44 && offsetof(RenIBlend4Vertex, nx) == 24 &&
              offsetof(RenIBlend4Vertex, tu) == 36);

std::ostream& operator<<(std::ostream& out, const RenIBasicVertex& vertex);
std::ostream& operator<<(std::ostream& out, const RenIColouredVertex& vertex);
std::ostream& operator<<(std::ostream& out, const RenITLVertex& vertex);
std::ostream& operator<<(std::ostream& out, const RenIBlend1Vertex& vertex);
std::ostream& operator<<(std::ostream& out, const RenIBlend2Vertex& vertex);
std::ostream& operator<<(std::ostream& out, const RenIBlend4Vertex& vertex);
