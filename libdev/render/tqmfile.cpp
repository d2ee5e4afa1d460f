/*
 * Holds the header and meshes of a mesh description file and prints them in order.
 */
#include "render/tqmfile.hpp"

#include <ostream>
#include <utility>

// The list is moved into place, since copying a TqmMeshHandle clones its whole mesh.
TqmFile::TqmFile(const TqmHeader& header, ctl_vector<TqmMeshHandle> meshes)
    : header_(header), meshes_(std::move(meshes))
{
}

std::ostream& operator<<(std::ostream& out, const TqmHeader& header)
{
    return out << "TqmHeader copyright \"" << header.copyright << "\" author \"" << header.author << "\" "
               << header.conventions;
}

std::ostream& operator<<(std::ostream& out, const TqmFile& file)
{
    out << "TqmFile start\n" << file.header() << '\n';
    for (const TqmMeshHandle& mesh : file.meshes())
        out << mesh << '\n';
    return out << "TqmFile end";
}
