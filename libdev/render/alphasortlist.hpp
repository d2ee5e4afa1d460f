#pragma once
// The device's list of translucent items of one viewport, drawn from back to front at the
// viewport's end and then deleted.

#include "containers/pvector.hpp"

#include <memory>
#include <ostream>

class RenDeferredItem;
class RenIDevice;

class RenAlphaSortList
{
public:
    RenAlphaSortList();
    ~RenAlphaSortList();
    RenAlphaSortList(const RenAlphaSortList&) = delete;
    RenAlphaSortList& operator=(const RenAlphaSortList&) = delete;

    // The list owns the item from now on.
    void push(std::unique_ptr<RenDeferredItem> pItem);
    // Sorts the items, draws and deletes each in turn, empties the list and sets the device
    // alpha factor back to 1.
    void renderAll(RenIDevice* pDevice);
    bool empty() const { return items_.empty(); }
    std::size_t size() const { return items_.size(); }

    friend std::ostream& operator<<(std::ostream& out, const RenAlphaSortList& list);

private:
    ctl_pvector<RenDeferredItem> items_;
};
