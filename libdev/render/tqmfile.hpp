#pragma once
// A mesh description file as read: its header and its meshes in file order.

#include "containers/string.hpp"
#include "containers/vector.hpp"
#include "maths/axisconventions.hpp"
#include "render/tqmmesh.hpp"

#include <iosfwd>

struct TqmHeader
{
    string copyright;
    string author;
    // The axes the file is written in.
    MexAxisConventions conventions;
};

class TqmFile
{
public:
    TqmFile(const TqmHeader& header, ctl_vector<TqmMeshHandle> meshes);

    const TqmHeader& header() const { return header_; }
    const MexAxisConventions& conventions() const { return header_.conventions; }
    const ctl_vector<TqmMeshHandle>& meshes() const { return meshes_; }
    ctl_vector<TqmMeshHandle>& meshes() { return meshes_; }

private:
    TqmHeader header_;
    ctl_vector<TqmMeshHandle> meshes_;
};

std::ostream& operator<<(std::ostream& out, const TqmHeader& header);
std::ostream& operator<<(std::ostream& out, const TqmFile& file);
