#pragma once
// VLGuiDeferredDeletion: objects handed over are deleted at the next GUI update, the last handed
// over first, so that an object can be discarded from inside its own callbacks (a scaffold closed
// by a click on one of its buttons keeps its command group and root until then). Objects handed
// over while the list is being emptied wait for the update after. The list is a process-wide
// update responder made on first use; its end at process exit deletes what it still holds.

#include "gui/updateresponder.hpp"

#include "containers/vector.hpp"

#include <cstddef>
#include <iosfwd>
#include <type_traits>

class VLGuiDeferredDeletion : public GuiUpdateResponder
{
public:
    static VLGuiDeferredDeletion& instance();
    ~VLGuiDeferredDeletion() override;

    // Ownership passes; the object is deleted through its virtual destructor.
    template <typename T>
    static void deleteLater(T* pObject)
    {
        static_assert(std::has_virtual_destructor_v<T>, "deleted through its virtual destructor");
        instance().add(pObject, [](void* p) { delete static_cast<T*>(p); });
    }

    std::size_t pendingCount() const;

    string name() const override { return "VLGuiDeferredDeletion"; }
    void update() override;

    friend std::ostream& operator<<(std::ostream& out, const VLGuiDeferredDeletion& deletion);

private:
    struct Entry
    {
        void* pObject;
        void (*pDelete)(void*);
    };

    VLGuiDeferredDeletion() = default;
    void add(void* pObject, void (*pDelete)(void*));
    // Deletes the listed objects, the last handed over first.
    void deleteListed();

    ctl_vector<Entry> entries_;
};
