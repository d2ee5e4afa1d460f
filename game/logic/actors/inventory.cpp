#include "game/logic/actors/inventory.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/services/unheldforms.hpp"

#include <algorithm>
#include <ostream>
#include <vector>


class VLLogInventoryImpl
{
public:
    explicit VLLogInventoryImpl(VLLogActor* pOwner) : pOwner_(pOwner) {}
    VLLogInventoryImpl() = default;

    static const char* perClassName() { return "VLLogInventoryImpl"; }
    friend void perWrite(PerOstream& out, const VLLogInventoryImpl& impl)
    {
        out << impl.pOwner_ << impl.weightLimit_ << impl.nManaSprites_ << impl.nSummoningItems_
            << impl.totalWeight_ << vllogunheld::EmptyList{"usable inventory list"}
            << vllogunheld::EmptyList{"non-usable inventory list"};
    }
    friend void perRead(PerIstream& in, VLLogInventoryImpl& impl)
    {
        perReadLinkPointer(in, impl.pOwner_);
        vllogunheld::EmptyList useable{"usable inventory list"};
        vllogunheld::EmptyList nonUseable{"non-usable inventory list"};
        in >> impl.weightLimit_ >> impl.nManaSprites_ >> impl.nSummoningItems_ >> impl.totalWeight_ >> useable >>
            nonUseable;
        // With no objects held, the counts are those of an empty inventory whatever was saved.
        impl.nManaSprites_ = 0;
        impl.nSummoningItems_ = 0;
        impl.totalWeight_ = 0;
    }

    VLLogActor* pOwner_ = nullptr;
    std::int32_t weightLimit_ = 57;
    std::int32_t totalWeight_ = 0;
    std::int32_t nManaSprites_ = 0;
    std::int32_t nSummoningItems_ = 0;
    std::size_t nUseable_ = 0;
    std::size_t nNonUseable_ = 0;
    std::vector<VLLogInventoryObserver*> observers_;
};

VLLogInventory::VLLogInventory(VLLogActor* pOwner) : pImpl_(new VLLogInventoryImpl(pOwner)) {}

VLLogInventory::VLLogInventory(PerConstructor) : pImpl_(nullptr) {}

VLLogInventory::~VLLogInventory()
{
    if (pImpl_)
    {
        // A copy: an observer may unregister itself while it is told.
        const std::vector<VLLogInventoryObserver*> observers = pImpl_->observers_;
        for (VLLogInventoryObserver* pObserver : observers)
            if (hasObserver(pObserver))
                pObserver->inventoryDeleted();
    }
    delete pImpl_;
}

VLLogActor* VLLogInventory::owner()
{
    return pImpl_->pOwner_;
}

const VLLogActor* VLLogInventory::owner() const
{
    return pImpl_->pOwner_;
}

std::int32_t VLLogInventory::weightLimit() const
{
    return pImpl_->weightLimit_;
}

std::int32_t VLLogInventory::totalWeight() const
{
    return pImpl_->totalWeight_;
}

bool VLLogInventory::isEmpty() const
{
    return pImpl_->nUseable_ == 0 && pImpl_->nNonUseable_ == 0;
}

bool VLLogInventory::hasUseableObjects() const
{
    return pImpl_->nUseable_ != 0;
}

bool VLLogInventory::hasManaSprites() const
{
    return pImpl_->nManaSprites_ > 0;
}

bool VLLogInventory::hasSummoningItems() const
{
    return pImpl_->nSummoningItems_ > 0;
}

std::size_t VLLogInventory::nUseableObjects() const
{
    return pImpl_->nUseable_;
}

std::size_t VLLogInventory::nNonUseableObjects() const
{
    return pImpl_->nNonUseable_;
}

void VLLogInventory::clear() {}

void VLLogInventory::dropAll() {}

void VLLogInventory::addObserver(VLLogInventoryObserver* pObserver)
{
    if (!hasObserver(pObserver))
        pImpl_->observers_.push_back(pObserver);
}

void VLLogInventory::removeObserver(VLLogInventoryObserver* pObserver)
{
    std::vector<VLLogInventoryObserver*>& observers = pImpl_->observers_;
    observers.erase(std::remove(observers.begin(), observers.end(), pObserver), observers.end());
}

bool VLLogInventory::hasObserver(VLLogInventoryObserver* pObserver) const
{
    const std::vector<VLLogInventoryObserver*>& observers = pImpl_->observers_;
    return std::find(observers.begin(), observers.end(), pObserver) != observers.end();
}

void VLLogInventory::print(std::ostream& out) const
{
    out << "Inventory: Useable objects: " << pImpl_->nUseable_ << ", Non-useable objects: " << pImpl_->nNonUseable_
        << '\n';
}

void perWrite(PerOstream& out, const VLLogInventory& inventory)
{
    out << static_cast<const VLLogInventoryImpl*>(inventory.pImpl_);
}

void perRead(PerIstream& in, VLLogInventory& inventory)
{
    delete inventory.pImpl_;
    inventory.pImpl_ = nullptr;
    perReadOwnedPointer(in, inventory.pImpl_);
    // A failed read leaves an empty inventory without an owner, so the object stays usable.
    if (!inventory.pImpl_)
        inventory.pImpl_ = new VLLogInventoryImpl(nullptr);
}

std::ostream& operator<<(std::ostream& out, const VLLogInventory& inventory)
{
    out << "VLLogInventory " << static_cast<const void*>(&inventory) << " start\n";
    out << "pImpl_ " << static_cast<const void*>(inventory.pImpl_) << '\n';
    out << "VLLogInventory " << static_cast<const void*>(&inventory) << " end\n";
    return out;
}
