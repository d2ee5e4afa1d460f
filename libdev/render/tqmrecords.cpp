/*
 * Gives the material record its deep copy and prints each kind of record as text. The larger
 * printers build on the smaller ones: a material prints its colours, texture and flags through
 * their own operators. Indices are printed with a # or as bare numbers and are not looked up, so a
 * record prints without its mesh.
 */
#include "render/tqmrecords.hpp"

#include <ostream>

// Written out by hand because a unique_ptr cannot be copied: the texture is cloned, or stays null
// when the source has none. A field added to the class must be added here too, or copies will
// silently keep its default value.
TqmMaterial::TqmMaterial(const TqmMaterial& other)
    : name(other.name),
      pTexture(other.pTexture ? std::make_unique<TqmTexture>(*other.pTexture) : nullptr),
      ambient(other.ambient),
      diffuse(other.diffuse),
      specular(other.specular),
      illumination(other.illumination),
      opacity(other.opacity),
      fog(other.fog),
      flags(other.flags)
{
}

TqmMaterial& TqmMaterial::operator=(const TqmMaterial& other)
{
    if (this != &other)
    {
        // The copy is made before the target is touched, so an exception while copying leaves the
        // target as it was. Assigning from an rvalue picks the defaulted move assignment, so this
        // does not call itself again.
        TqmMaterial copy(other);
        *this = std::move(copy);
    }
    return *this;
}

std::ostream& operator<<(std::ostream& out, const TqmRgb& rgb)
{
    return out << "(" << rgb.r << ", " << rgb.g << ", " << rgb.b << ")";
}

std::ostream& operator<<(std::ostream& out, const TqmTexture& texture)
{
    return out << "TqmTexture \"" << texture.fileName << "\" blend " << texture.blend << " u " << texture.uMode
               << " v " << texture.vMode;
}

std::ostream& operator<<(std::ostream& out, const TqmMaterialFlags& flags)
{
    return out << "TqmMaterialFlags coplanar " << flags.coplanar << "/" << flags.coplanarPriority << " sort "
               << flags.sort << "/" << flags.sortPriority << " sided " << flags.sided << " alphaOp " << flags.alphaOp
               << " alphaOverride " << flags.textureAlphaOverride;
}

std::ostream& operator<<(std::ostream& out, const TqmMaterial& material)
{
    out << "TqmMaterial start\n\"" << material.name << "\"\n";
    // The texture line appears only when there is a texture, so the number of lines printed
    // varies.
    if (material.pTexture)
        out << *material.pTexture << '\n';
    out << "ambient " << material.ambient << " diffuse " << material.diffuse << " specular " << material.specular
        << "\nillumination " << material.illumination << " opacity " << material.opacity << " fog " << material.fog
        << '\n'
        << material.flags << "\nTqmMaterial end";
    return out;
}

std::ostream& operator<<(std::ostream& out, const TqmTransform& transform)
{
    return out << "TqmTransform translation " << transform.translation << " rotation " << transform.rotation
               << " scale " << transform.scale;
}

std::ostream& operator<<(std::ostream& out, const TqmVertex& vertex)
{
    return out << "TqmVertex " << vertex.position << " normal #" << vertex.normalIndex << " uv " << vertex.uv
               << " diffuse " << vertex.diffuse << " specular " << vertex.specular << " illumination "
               << vertex.illumination << " opacity " << vertex.opacity;
}

std::ostream& operator<<(std::ostream& out, const TqmFace& face)
{
    return out << "TqmFace " << face.vertexIndex[0] << " " << face.vertexIndex[1] << " " << face.vertexIndex[2];
}

std::ostream& operator<<(std::ostream& out, const TqmFaceGroup& group)
{
    out << "TqmFaceGroup material #" << group.materialIndex << " faces";
    // The indices are positions in the mesh's face list, printed in stored order on the same line.
    for (std::int32_t index : group.faceIndices)
        out << " " << index;
    return out;
}

std::ostream& operator<<(std::ostream& out, const TqmTTF& ttf)
{
    out << "TqmTTF centre " << ttf.centre << " width " << ttf.width << " height " << ttf.height << " depth "
        << ttf.depth << " material #" << ttf.materialIndex << " uvs";
    for (const MexPoint2d& uv : ttf.uvs)
        out << " " << uv;
    return out;
}

std::ostream& operator<<(std::ostream& out, const TqmSTF& stf)
{
    out << "TqmSTF centre " << stf.centre << " axis " << stf.axis << " material #" << stf.materialIndex << " points";
    // Points and uvs are printed as two separate runs; the n-th uv belongs to the n-th point.
    for (const MexPoint2d& point : stf.points)
        out << " " << point;
    out << " uvs";
    for (const MexPoint2d& uv : stf.uvs)
        out << " " << uv;
    return out;
}
