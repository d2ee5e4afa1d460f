#pragma once
// The scale that a model description may impose on the meshes built while it is read: the
// mesh-file builder scales what it builds by it while it is set.

#include <iosfwd>

class RenMeshImportScale
{
public:
    static RenMeshImportScale& instance();

    void set(double scale)
    {
        scale_ = scale;
        isSet_ = true;
    }
    // Marks it unset; the value stays.
    void clear() { isSet_ = false; }
    bool isSet() const { return isSet_; }
    double value() const { return scale_; }

    RenMeshImportScale(const RenMeshImportScale&) = delete;
    RenMeshImportScale& operator=(const RenMeshImportScale&) = delete;

private:
    RenMeshImportScale() = default;
    double scale_ = 1.0;
    bool isSet_ = false;
};

std::ostream& operator<<(std::ostream& out, const RenMeshImportScale& scale);
