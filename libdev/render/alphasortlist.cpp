#include "render/alphasortlist.hpp"

#include "render/colour.hpp"
#include "render/deferreditem.hpp"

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
    std::sort(items_.begin(), items_.end(),
              [](const RenDeferredItem* pA, const RenDeferredItem* pB) { return pA->lessThan(*pB); });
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
