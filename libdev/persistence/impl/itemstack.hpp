#pragma once
// Deep object graphs (a long chain of linked objects, an entity whose siblings are written
// through pointers) nest one call per bracket. Each top-level item therefore runs on a stack of
// its own, on the calling thread (objects read may hold thread-bound resources), large enough
// for the nesting limit; an exception leaves the item where it was thrown.

#include <type_traits>

namespace perimpl
{
// True while the calling thread runs an item on its item stack.
bool onItemStack();
// Runs function(context) on the calling thread's item stack (on the current stack when the
// item stack cannot be had), rethrowing what it throws.
void runOnItemStack(void (*function)(void*), void* context);

template <class F>
void runItem(F&& function)
{
    if (onItemStack())
    {
        function();
        return;
    }
    runOnItemStack([](void* p) { (*static_cast<std::remove_reference_t<F>*>(p))(); }, &function);
}
} // namespace perimpl
