/*
 * Prints vertex records as one line of text without a newline. The operators chain two templates,
 * printCommon for the kind name and position and printNormalUv for the normal and uv, and put the
 * fields of their own kind in between or after. Both templates go by member names, so a kind has
 * to keep x, nx, tu and the like to be printable.
 */
#include "render/vertex.hpp"

#include <ios>
#include <ostream>

namespace
{
template <class V>
std::ostream& printCommon(std::ostream& out, const V& v)
{
    return out << V::kindName << " (" << v.x << "," << v.y << "," << v.z << ")";
}

template <class V>
std::ostream& printNormalUv(std::ostream& out, const V& v)
{
    return out << " n=(" << v.nx << "," << v.ny << "," << v.nz << ") uv=(" << v.tu << "," << v.tv << ")";
}
} // namespace

std::ostream& operator<<(std::ostream& out, const RenIBasicVertex& v)
{
    return printNormalUv(printCommon(out, v), v);
}

std::ostream& operator<<(std::ostream& out, const RenIColouredVertex& v)
{
    printNormalUv(printCommon(out, v), v);
    // std::hex stays set on a stream, so the caller's flags are restored once the colour is out.
    const std::ios::fmtflags flags = out.flags();
    out << " colour=0x" << std::hex << v.colour;
    out.flags(flags);
    return out;
}

std::ostream& operator<<(std::ostream& out, const RenITLVertex& v)
{
    printCommon(out, v) << " rhw=" << v.rhw;
    // Both colours share one switch to hex.
    const std::ios::fmtflags flags = out.flags();
    out << std::hex << " diffuse=0x" << v.diffuse << " specular=0x" << v.specular;
    out.flags(flags);
    return out << " uv=(" << v.tu << "," << v.tv << ")";
}

std::ostream& operator<<(std::ostream& out, const RenIBlend1Vertex& v)
{
    return printNormalUv(printCommon(out, v), v);
}

std::ostream& operator<<(std::ostream& out, const RenIBlend2Vertex& v)
{
    printCommon(out, v) << " w=" << v.weight;
    return printNormalUv(out, v);
}

std::ostream& operator<<(std::ostream& out, const RenIBlend4Vertex& v)
{
    printCommon(out, v) << " w=(" << v.weights[0] << "," << v.weights[1] << "," << v.weights[2] << ")";
    return printNormalUv(out, v);
}
