#pragma once
// The plain records a mesh description file is read into: textures, material flags, materials,
// transforms, vertices, faces, face groups, screen-facing rectangles (TTFs) and spinning
// polygons (STFs). Indices are zero-based positions in the owning mesh's lists, stored as read:
// the builder that resolves them checks them.

#include "containers/string.hpp"
#include "containers/vector.hpp"
#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "maths/quaternion.hpp"
#include "maths/vec3.hpp"

#include <cstdint>
#include <iosfwd>
#include <memory>

// Red, green and blue in [0, 1].
struct TqmRgb
{
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
};

struct TqmTexture
{
    string fileName;
    std::int32_t blend = 0; // 1 bilinear, 0 point sample
    std::int32_t uMode = 2; // 0 clamp, 1 mirror, 2 tile
    std::int32_t vMode = 2;
};

struct TqmMaterialFlags
{
    std::int32_t coplanarPriority = 0;
    std::int32_t sortPriority = 0;
    std::int32_t sided = 0;                // 0 single, 1 double
    std::int32_t coplanar = 0;             // 0 not coplanar, 1 inter-mesh coplanar
    std::int32_t sort = 0;                 // 0 depth, 1 intra-mesh alpha, 2 absolute alpha
    std::int32_t alphaOp = 0;              // 0 blended, 1 additive
    std::int32_t textureAlphaOverride = 0; // 0 none, 1 no alpha, 2 one-bit, 3 multi-bit
};

class TqmMaterial
{
public:
    TqmMaterial() = default;
    // Copies the texture record.
    TqmMaterial(const TqmMaterial& other);
    TqmMaterial& operator=(const TqmMaterial& other);
    TqmMaterial(TqmMaterial&&) noexcept = default;
    TqmMaterial& operator=(TqmMaterial&&) noexcept = default;

    string name;
    // Null when the material has no texture block.
    std::unique_ptr<TqmTexture> pTexture;
    TqmRgb ambient;
    TqmRgb diffuse;
    TqmRgb specular;
    float illumination = 0.0f;
    float opacity = 1.0f;
    float fog = 1.0f;
    TqmMaterialFlags flags;
};

struct TqmTransform
{
    MexVec3 translation;
    MexQuaternion rotation; // unit length
    MexVec3 scale{1.0f, 1.0f, 1.0f};
};

struct TqmVertex
{
    MexPoint3d position;
    std::int32_t normalIndex = 0;
    MexPoint2d uv;
    TqmRgb diffuse;
    TqmRgb specular;
    float illumination = 0.0f;
    float opacity = 1.0f;
};

struct TqmFace
{
    std::int32_t vertexIndex[3] = {0, 0, 0};
};

struct TqmFaceGroup
{
    std::int32_t materialIndex = 0;
    ctl_vector<std::int32_t> faceIndices;
};

struct TqmTTF
{
    MexPoint3d centre;
    float width = 0.0f;
    float height = 0.0f;
    float depth = 0.0f;
    std::int32_t materialIndex = 0;
    ctl_vector<MexPoint2d> uvs; // exactly four
};

struct TqmSTF
{
    MexPoint3d centre;
    MexVec3 axis;
    std::int32_t materialIndex = 0;
    ctl_vector<MexPoint2d> points;
    ctl_vector<MexPoint2d> uvs; // one per point
};

std::ostream& operator<<(std::ostream& out, const TqmRgb& rgb);
std::ostream& operator<<(std::ostream& out, const TqmTexture& texture);
std::ostream& operator<<(std::ostream& out, const TqmMaterialFlags& flags);
std::ostream& operator<<(std::ostream& out, const TqmMaterial& material);
std::ostream& operator<<(std::ostream& out, const TqmTransform& transform);
std::ostream& operator<<(std::ostream& out, const TqmVertex& vertex);
std::ostream& operator<<(std::ostream& out, const TqmFace& face);
std::ostream& operator<<(std::ostream& out, const TqmFaceGroup& group);
std::ostream& operator<<(std::ostream& out, const TqmTTF& ttf);
std::ostream& operator<<(std::ostream& out, const TqmSTF& stf);
