#include "render/alphasortlist.hpp"

#include "render/colour.hpp"
#include "render/deferreditem.hpp"
#include "render/matbody.hpp"

#include <algorithm>

RenAlphaSortList::RenAlphaSortList()
{
    items_.setPendingReserve(200);
}

RenAlphaSortList::~RenAlphaSortList()
{
    for (RenDeferredItem* pItem : items_)
        delete pItem;
}

void RenAlphaSortList::push(std::unique_ptr<RenDeferredItem> pItem)
{
    if (pItem)
        items_.push_back(pItem.release());
}

void RenAlphaSortList::renderAll(RenIDevice* pDevice)
{
    // Sort priorities rank every item once one of them sorts absolutely (two that do not are then
    // ranked by priority before depth); otherwise the order is far before near.
    const bool byPriority = std::any_of(items_.begin(), items_.end(), [](const RenDeferredItem* pItem) {
        return pItem->material().body().absoluteAlphaSort();
    });
    std::sort(items_.begin(), items_.end(), [byPriority](const RenDeferredItem* pA, const RenDeferredItem* pB) {
        return pA->sortKey(byPriority) < pB->sortKey(byPriority);
    });
    for (RenDeferredItem*& pItem : items_)
    {
        pItem->draw(pDevice);
        delete pItem;
        pItem = nullptr;
    }
    items_.erase(items_.begin(), items_.end());
    renSetAlphaFactor(1.0f);
}

std::ostream& operator<<(std::ostream& out, const RenAlphaSortList& list)
{
    out << "RenAlphaSortList of " << list.items_.size() << " items\n";
    for (const RenDeferredItem* pItem : list.items_)
        out << *pItem;
    return out;
}
