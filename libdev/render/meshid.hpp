#pragma once

// The key of one cached mesh: the mesh file, the mesh name split at its first upper-case "X"
// into a name and a sub-name, and the scale it is loaded at. Ids are equal when all four agree
// (paths without regard to case), and ordered consistently with that equality.

#include "containers/string.hpp"
#include "system/pathname.hpp"

#include <iosfwd>

class RenMeshId
{
public:
    RenMeshId(const SysPathName& path, const string& meshName, double scale);
    RenMeshId(const RenMeshId&) = default;
    RenMeshId& operator=(const RenMeshId&) = default;
    ~RenMeshId() = default;

    const SysPathName& path() const { return path_; }
    const string& name() const { return name_; }
    const string& subName() const { return subName_; }
    double scale() const { return scale_; }

    // The sub-name when there is one, else the name.
    const string& keyText() const;
    // name + "X" + sub-name, or the name alone: the mesh name the id was made from.
    string fullMeshName() const;

    bool operator==(const RenMeshId& other) const;
    bool operator!=(const RenMeshId& other) const { return !(*this == other); }
    // Scale, key text, name, path, then sub-name.
    bool operator<(const RenMeshId& other) const;

    friend std::ostream& operator<<(std::ostream& out, const RenMeshId& id);

private:
    SysPathName path_;
    string name_;
    string subName_;
    double scale_;
};
