/*
 * Gives the material vector its reserving constructor, its persistence and a text dump for
 * streams.
 */
#include "render/materialvec.hpp"

#include "persistence/minmemoryvector.hpp"
#include "persistence/persistence.hpp"

#include <ostream>

RenMaterialVec::RenMaterialVec(std::size_t nReserved)
{
    reserve(nReserved);
}

RenMaterialVec::~RenMaterialVec() = default;

// The cast hands the work to the base vector. perRead() casts the same way, and the two must stay
// in step for written vectors to be readable.
void perWrite(PerOstream& out, const RenMaterialVec& materials)
{
    out << static_cast<const ctl_min_memory_vector<RenMaterial>&>(materials);
}

void perRead(PerIstream& in, RenMaterialVec& materials)
{
    in >> static_cast<ctl_min_memory_vector<RenMaterial>&>(materials);
}

std::ostream& operator<<(std::ostream& out, const RenMaterialVec& materials)
{
    out << "RenMaterialVec start" << std::endl;
    for (const RenMaterial& material : materials)
        out << material << std::endl;
    out << "RenMaterialVec end" << std::endl;
    return out;
}
