#pragma once
// VLGuiIngredientCarrier: the piece that carries an ingredient (a shelf ingredient, or a talisman
// whose ingredient is carried out of it), told by the target it is put down on where the
// ingredient goes.

#include <cstddef>

class VLGuiIngredientShelf;
class VLGuiTalisman;

class VLGuiIngredientCarrier
{
public:
    virtual ~VLGuiIngredientCarrier() = default;

    // Into that slot of the shelf, which is free.
    virtual void moveToShelf(VLGuiIngredientShelf* pShelf, std::size_t slot) = 0;
    // Into the talisman; an ingredient it held comes to where the carried one came from.
    virtual void moveToTalisman(VLGuiTalisman* pTalisman) = 0;
};
