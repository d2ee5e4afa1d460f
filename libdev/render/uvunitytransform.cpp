/*
 * Switches a stage's texture transform off whenever it is applied, and persists nothing beyond the
 * base part.
 */
#include "render/uvunitytransform.hpp"

#include "persistence/persistence.hpp"

#include <ostream>

void RenUVUnityTransform::apply(RenIDevice* pDevice, std::uint32_t stage) const
{
    // Needed for techniques with several stages, where applyToStage calls apply without testing
    // the identity flag.
    disableStage(pDevice, stage);
}

void RenUVUnityTransform::print(std::ostream& out) const
{
    out << "unity UV transform";
}

RenUVTransform::Ptr RenUVUnityTransform::clone() const
{
    return Ptr(new RenUVUnityTransform(*this));
}

void perWrite(PerOstream& out, const RenUVUnityTransform& transform)
{
    out << static_cast<const RenUVTransform&>(transform);
}

void perRead(PerIstream& in, RenUVUnityTransform& transform)
{
    in >> static_cast<RenUVTransform&>(transform);
}
