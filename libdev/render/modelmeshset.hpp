#pragma once
// The tree of named meshes, with their transforms relative to their parents, that one mesh file
// describes. Entries are added pre-order with the number of children each will get; the set
// keeps the insertion point under the first entry still waiting for children.

#include "containers/pvector.hpp"
#include "containers/string.hpp"
#include "maths/transform3d.hpp"
#include "system/pathname.hpp"

#include <cstdint>
#include <iosfwd>

class MexConventionsConverter;
class RenFixedMeshInstance;
class RenMeshId;

class RenModelMeshEntry
{
public:
    // The root placeholder: no parent, identity transform, no mesh, room for 4 children.
    RenModelMeshEntry();
    RenModelMeshEntry(RenModelMeshEntry* pParent, const MexTransform3d& transform, std::uint32_t expectedChildren,
                      const RenMeshId& id);
    // Destroys the children.
    ~RenModelMeshEntry();

    RenModelMeshEntry(const RenModelMeshEntry&) = delete;
    RenModelMeshEntry& operator=(const RenModelMeshEntry&) = delete;

    // Not the root, and given as many children as it expects.
    bool isComplete() const;
    // A new instance of the entry's mesh (through the mesh manager); null for the root or when
    // the mesh cannot be read.
    RenFixedMeshInstance* loadMeshInstance() const;

    const ctl_pvector<RenModelMeshEntry>& children() const { return children_; }
    std::uint32_t expectedChildren() const { return expectedChildren_; }
    RenModelMeshEntry* parent() const { return pParent_; }
    bool isRoot() const { return isRoot_; }
    const MexTransform3d& transform() const { return transform_; }
    const SysPathName& meshPath() const { return meshPath_; }
    // The full mesh name and its part before the sub-name separator.
    const string& meshName() const { return meshName_; }
    const string& baseName() const { return baseName_; }
    double scale() const { return scale_; }

    friend std::ostream& operator<<(std::ostream& out, const RenModelMeshEntry& entry);

private:
    friend class RenModelMeshSet;

    ctl_pvector<RenModelMeshEntry> children_;
    std::uint32_t expectedChildren_ = 0;
    RenModelMeshEntry* pParent_ = nullptr;
    bool isRoot_ = false;
    MexTransform3d transform_;
    SysPathName meshPath_;
    string meshName_;
    string baseName_;
    double scale_ = 1.0;
};

class RenModelMeshSet
{
public:
    RenModelMeshSet();
    ~RenModelMeshSet();

    RenModelMeshSet(const RenModelMeshSet&) = delete;
    RenModelMeshSet& operator=(const RenModelMeshSet&) = delete;

    // A new entry under the insertion point, which then moves to the first entry, from the new
    // one upwards, that still waits for children.
    void add(const MexTransform3d& transform, std::uint32_t expectedChildren, const RenMeshId& id);
    // Converts the transform of every entry, the root's included.
    void convertConventions(const MexConventionsConverter& converter);

    const RenModelMeshEntry& root() const { return *pRoot_; }
    // Where the next entry goes.
    const RenModelMeshEntry* current() const { return pCurrent_; }

    friend std::ostream& operator<<(std::ostream& out, const RenModelMeshSet& set);

private:
    RenModelMeshEntry* pCurrent_;
    RenModelMeshEntry* pRoot_;
};
