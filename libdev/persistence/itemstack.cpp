#include "persistence/impl/itemstack.hpp"

#include <cstddef>
#include <exception>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#define VL2_PER_FIBERS 1
#endif

namespace
{
// Reserved, not committed: only the pages a deep item touches take memory. 256 MiB hold the
// nesting limit with some kilobytes for each bracket, also in sanitizer builds.
constexpr std::size_t STACK_BYTES = std::size_t(256) << 20;

struct ItemStack
{
    ItemStack() = default;
    ItemStack(const ItemStack&) = delete;
    ItemStack& operator=(const ItemStack&) = delete;
    ~ItemStack()
    {
        if (pBase)
            munmap(pBase, STACK_BYTES);
    }

    bool ready()
    {
        if (pBase || failed)
            return pBase != nullptr;
        void* p = mmap(nullptr, STACK_BYTES, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
        if (p == MAP_FAILED)
        {
            failed = true;
            return false;
        }
        // A guard page below the stack turns an overrun into a fault, not a silent overwrite.
        mprotect(p, static_cast<std::size_t>(sysconf(_SC_PAGESIZE)), PROT_NONE);
        pBase = p;
        return true;
    }

    void* pBase = nullptr;
    bool failed = false;
};

struct Call
{
    void (*function)(void*);
    void* context;
    std::exception_ptr error;
    ucontext_t caller;
    ucontext_t callee;
#ifdef VL2_PER_FIBERS
    const void* pCallerBottom = nullptr;
    std::size_t callerSize = 0;
#endif
};

thread_local ItemStack tStack;
thread_local bool tOnItemStack = false;
thread_local Call* tpCall = nullptr;

void enter()
{
    Call& call = *tpCall;
#ifdef VL2_PER_FIBERS
    __sanitizer_finish_switch_fiber(nullptr, &call.pCallerBottom, &call.callerSize);
#endif
    try
    {
        call.function(call.context);
    }
    catch (...)
    {
        call.error = std::current_exception();
    }
#ifdef VL2_PER_FIBERS
    __sanitizer_start_switch_fiber(nullptr, call.pCallerBottom, call.callerSize);
#endif
    // Never resumed: the next item makes a fresh context on the same stack.
    swapcontext(&call.callee, &call.caller);
}
} // namespace

namespace perimpl
{
bool onItemStack()
{
    return tOnItemStack;
}

void runOnItemStack(void (*function)(void*), void* context)
{
    if (tOnItemStack || !tStack.ready())
    {
        function(context);
        return;
    }
    Call call{function, context, nullptr, {}, {}};
    getcontext(&call.callee);
    call.callee.uc_stack.ss_sp = tStack.pBase;
    call.callee.uc_stack.ss_size = STACK_BYTES;
    call.callee.uc_link = nullptr;
    makecontext(&call.callee, enter, 0);
    tpCall = &call;
    tOnItemStack = true;
#ifdef VL2_PER_FIBERS
    void* pFakeStack = nullptr;
    __sanitizer_start_switch_fiber(&pFakeStack, tStack.pBase, STACK_BYTES);
#endif
    swapcontext(&call.caller, &call.callee);
#ifdef VL2_PER_FIBERS
    __sanitizer_finish_switch_fiber(pFakeStack, nullptr, nullptr);
#endif
    tOnItemStack = false;
    tpCall = nullptr;
    if (call.error)
        std::rethrow_exception(call.error);
}
} // namespace perimpl
