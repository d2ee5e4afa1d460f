#pragma once
// VLGuiInventoryDragSource: a dragged inventory object as the drop targets see it. moveToShelf
// puts it into a free slot; discard and giveToCharacter end it (the object goes at the next GUI
// update, its entry at once or to the character).

#include <cstddef>

class VLGuiInventoryObjectShelf;
class VLLogCharacterData;

class VLGuiInventoryDragSource
{
public:
    virtual ~VLGuiInventoryDragSource() = default;

    virtual void moveToShelf(VLGuiInventoryObjectShelf* pShelf, std::size_t slot) = 0;
    // Asking may answer with a sound and a message (a campaign artifact).
    virtual bool canBeDiscarded() const = 0;
    virtual void discard() = 0;
    virtual void giveToCharacter(VLLogCharacterData& character) = 0;
};
