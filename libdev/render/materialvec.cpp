#include "render/materialvec.hpp"

#include <ostream>

RenMaterialVec::RenMaterialVec(std::size_t nReserved)
{
    reserve(nReserved);
}

RenMaterialVec::~RenMaterialVec() = default;

std::ostream& operator<<(std::ostream& out, const RenMaterialVec& materials)
{
    out << "RenMaterialVec start" << std::endl;
    for (const RenMaterial& material : materials)
        out << material << std::endl;
    out << "RenMaterialVec end" << std::endl;
    return out;
}
