/*
 * Owns the entries that stand for a character's belongings and converts between them and the
 * objects of a battle inventory. takeFrom builds entries from objects and stockInventory builds
 * objects from entries; neither uses up its source. The list lives in a separately allocated body,
 * which is absent between construction for reading and perRead, so size, clear and add allow for a
 * missing body.
 */
#include "game/logic/actors/characterinventory.hpp"

#include "game/logic/actors/characterinventoryentry.hpp"
#include "game/logic/actors/inventory.hpp"
#include "game/logic/actors/inventoryobject.hpp"
#include "game/logic/scenario/impl/ownedbody.hpp"

#include "game/data/handheldobjectstore.hpp"

#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

class VLLogCharacterInventoryImpl
{
public:
    VLLogCharacterInventoryImpl() = default;
    explicit VLLogCharacterInventoryImpl(PerConstructor) {}

    // Each entry is held by a unique_ptr, so erasing an element or deleting the body deletes the
    // entry too.
    std::vector<std::unique_ptr<VLLogCharacterInventoryEntry>> entries;

    static const char* perClassName() { return "VLLogCharacterInventoryImpl"; }
    friend void perWrite(PerOstream& out, const VLLogCharacterInventoryImpl& impl)
    {
        perWriteCount(out, static_cast<std::uint32_t>(impl.entries.size()));
        for (const auto& pEntry : impl.entries)
            out << static_cast<const VLLogCharacterInventoryEntry*>(pEntry.get());
    }
    friend void perRead(PerIstream& in, VLLogCharacterInventoryImpl& impl)
    {
        // An entry is at least a pointer's marker and class name.
        const std::uint32_t count = Persistence::instance().readCount(in, 5, 0x4000000, "character inventory");
        // Stops at the first failure, so a large count in a damaged save does not keep the loop
        // running.
        for (std::uint32_t i = 0; i < count && !in.failed(); ++i)
        {
            VLLogCharacterInventoryEntry* pEntry = nullptr;
            perReadOwnedPointer(in, pEntry);
            if (pEntry)
                impl.entries.emplace_back(pEntry);
            else if (!in.failed())
                in.fail("a saved character inventory holds a null entry");
        }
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
    return pImpl_ ? pImpl_->entries.size() : 0;
}

VLLogCharacterInventoryEntry* VLLogCharacterInventory::entry(std::size_t index) const
{
    // Needs a body; at() throws for an index past the end.
    return pImpl_->entries.at(index).get();
}

void VLLogCharacterInventory::add(VLLogCharacterInventoryEntry* pEntry)
{
    // Makes the body on demand, so an inventory built for reading can also be filled directly.
    if (!pImpl_)
        pImpl_ = new VLLogCharacterInventoryImpl;
    pImpl_->entries.emplace_back(pEntry);
}

VLLogCharacterInventoryEntry* VLLogCharacterInventory::take(std::size_t index)
{
    // Released before the erase, which would otherwise delete the entry being handed to the
    // caller.
    VLLogCharacterInventoryEntry* pEntry = pImpl_->entries.at(index).release();
    pImpl_->entries.erase(pImpl_->entries.begin() + static_cast<std::ptrdiff_t>(index));
    return pEntry;
}

void VLLogCharacterInventory::clear()
{
    if (pImpl_)
        pImpl_->entries.clear();
}

void VLLogCharacterInventory::stockInventory(VLLogInventory& inventory)
{
    // Emptied before the owner is looked up, so an inventory without an owner ends up empty.
    inventory.clear();
    VLLogActor* pOwner = inventory.owner();
    if (!pOwner)
        return;
    for (std::size_t i = 0; i < size(); ++i)
        entry(i)->createObjectFor(*pOwner, i != 0);
}

namespace
{
// A template because it serves both object lists of an inventory. hasObjectData is tested before
// objectData is called, and an object that yields no entry is left out.
template <class Objects>
void addEntriesOf(VLLogCharacterInventory& character, const Objects& objects)
{
    for (const VLLogInventoryObject* pObject : objects)
        if (pObject->hasObjectData() && !pObject->objectData().isPerishable())
            if (VLLogCharacterInventoryEntry* pEntry = pObject->makeCharacterInventoryEntry())
                character.add(pEntry);
}
} // namespace

void VLLogCharacterInventory::takeFrom(const VLLogInventory& inventory)
{
    // The old entries go first, so calling this twice with the same inventory does not double the
    // list.
    clear();
    addEntriesOf(*this, inventory.useableObjects());
    addEntriesOf(*this, inventory.nonUseableObjects());
}

void perWrite(PerOstream& out, const VLLogCharacterInventory& inventory)
{
    // Written as a pointer to the body, which perRead takes back as an owned body.
    out << static_cast<const VLLogCharacterInventoryImpl*>(inventory.pImpl_);
}

void perRead(PerIstream& in, VLLogCharacterInventory& inventory)
{
    vlLogReadOwnedBody(in, inventory.pImpl_, "VLLogCharacterInventory: the inventory's body is missing");
}

std::ostream& operator<<(std::ostream& out, const VLLogCharacterInventory& inventory)
{
    out << "VLLogCharacterInventory: ";
    // Goes through size(), so a missing body prints as an empty list.
    for (std::size_t i = 0; i < inventory.size(); ++i)
        out << inventory.entry(i)->objectData().name() << " ";
    return out << "\n";
}
