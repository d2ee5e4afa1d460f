#include "game/logic/actors/characterinventory.hpp"

#include "game/logic/scenario/impl/ownedbody.hpp"
#include "game/logic/services/unheldforms.hpp"

#include <ostream>

class VLLogCharacterInventoryImpl
{
public:
    VLLogCharacterInventoryImpl() = default;
    explicit VLLogCharacterInventoryImpl(PerConstructor) {}

    static const char* perClassName() { return "VLLogCharacterInventoryImpl"; }
    friend void perWrite(PerOstream& out, const VLLogCharacterInventoryImpl&) { perWriteCount(out, 0); }
    friend void perRead(PerIstream& in, VLLogCharacterInventoryImpl&)
    {
        vllogunheld::readEmptyCount(in, "character inventory");
    }
};

VLLogCharacterInventory::VLLogCharacterInventory() : pImpl_(new VLLogCharacterInventoryImpl) {}

VLLogCharacterInventory::VLLogCharacterInventory(PerConstructor) : pImpl_(nullptr) {}

VLLogCharacterInventory::~VLLogCharacterInventory()
{
    delete pImpl_;
}

std::size_t VLLogCharacterInventory::size() const
{
    return 0;
}

void VLLogCharacterInventory::clear() {}

void VLLogCharacterInventory::takeFrom(VLLogInventory&)
{
    clear();
}

void perWrite(PerOstream& out, const VLLogCharacterInventory& inventory)
{
    out << static_cast<const VLLogCharacterInventoryImpl*>(inventory.pImpl_);
}

void perRead(PerIstream& in, VLLogCharacterInventory& inventory)
{
    vlLogReadOwnedBody(in, inventory.pImpl_, "VLLogCharacterInventory: the inventory's body is missing");
}

std::ostream& operator<<(std::ostream& out, const VLLogCharacterInventory&)
{
    return out << "VLLogCharacterInventory: \n";
}
