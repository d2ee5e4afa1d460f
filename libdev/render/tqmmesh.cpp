/*
 * Implements the mesh record and a handle that owns one mesh with value semantics: copying a
 * handle clones the mesh, moving it passes the mesh on and leaves the source empty. Printing
 * writes the mesh's lists one after another.
 */
#include "render/tqmmesh.hpp"

#include <ostream>
#include <utility>

TqmMesh::TqmMesh(const string& name, const string& parentName, const TqmTransform& transform)
    : name_(name), parentName_(parentName), transform_(transform)
{
}

// All four lists are needed; one empty list is enough for false.
bool TqmMesh::hasFaceGroupGeometry() const
{
    return !normals_.empty() && !vertices_.empty() && !faces_.empty() && !faceGroups_.empty();
}

// Takes ownership: the mesh must come from new and have no other owner, as the destructor deletes
// it.
TqmMeshHandle::TqmMeshHandle(TqmMesh* pMesh) : pMesh_(pMesh)
{
}

TqmMeshHandle::TqmMeshHandle(const TqmMeshHandle& other)
    : pMesh_(other.pMesh_ ? new TqmMesh(*other.pMesh_) : nullptr)
{
}

// Equal pointers mean self-assignment or two empty handles, with nothing to do. The copy is made
// before the delete, so the old mesh survives if copying throws.
TqmMeshHandle& TqmMeshHandle::operator=(const TqmMeshHandle& other)
{
    if (pMesh_ != other.pMesh_)
    {
        TqmMesh* pCopy = other.pMesh_ ? new TqmMesh(*other.pMesh_) : nullptr;
        delete pMesh_;
        pMesh_ = pCopy;
    }
    return *this;
}

TqmMeshHandle::TqmMeshHandle(TqmMeshHandle&& other) noexcept : pMesh_(std::exchange(other.pMesh_, nullptr))
{
}

TqmMeshHandle& TqmMeshHandle::operator=(TqmMeshHandle&& other) noexcept
{
    // Without this check a self-move would delete the mesh and then keep its dangling pointer.
    if (this != &other)
    {
        delete pMesh_;
        pMesh_ = std::exchange(other.pMesh_, nullptr);
    }
    return *this;
}

TqmMeshHandle::~TqmMeshHandle()
{
    delete pMesh_;
}

namespace
{
// Prints the count first, so an empty list still shows as its name and 0.
template <typename T>
void printList(std::ostream& out, const char* name, const ctl_vector<T>& list)
{
    out << name << " " << list.size() << '\n';
    for (const T& element : list)
        out << "  " << element << '\n';
}
} // namespace

std::ostream& operator<<(std::ostream& out, const TqmMesh& mesh)
{
    out << "TqmMesh start\n\"" << mesh.name() << "\" parent \"" << mesh.parentName() << "\"\n"
        << mesh.transform() << '\n';
    printList(out, "materials", mesh.materials());
    printList(out, "normals", mesh.normals());
    printList(out, "vertices", mesh.vertices());
    printList(out, "faces", mesh.faces());
    printList(out, "faceGroups", mesh.faceGroups());
    printList(out, "ttfs", mesh.ttfs());
    printList(out, "stfs", mesh.stfs());
    return out << "TqmMesh end";
}

std::ostream& operator<<(std::ostream& out, const TqmMeshHandle& handle)
{
    return out << handle.mesh();
}
