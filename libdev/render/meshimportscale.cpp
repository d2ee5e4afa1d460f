/*
 * Provides the single shared import scale, created on first use, and prints its value even while
 * unset.
 */
#include "render/meshimportscale.hpp"

#include <ostream>

RenMeshImportScale& RenMeshImportScale::instance()
{
    static RenMeshImportScale scale;
    return scale;
}

std::ostream& operator<<(std::ostream& out, const RenMeshImportScale& scale)
{
    return out << "RenMeshImportScale " << scale.value() << (scale.isSet() ? " set" : " unset");
}
