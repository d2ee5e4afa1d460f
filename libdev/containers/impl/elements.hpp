#pragma once

// Element handling shared by the vector templates: printing, moving between blocks.

#include "containers/impl/printframe.hpp"

#include <cstddef>
#include <cstring>
#include <memory>
#include <ostream>
#include <type_traits>
#include <utility>

namespace ctl_impl
{
// The elements of a container between the frame lines, one a line, when they can be printed.
template <typename Container>
void printContainer(std::ostream& out, const char* name, const Container& container)
{
    printFrame(out, name, &container, "start");
    out << "size " << container.size() << '\n';
    using Element = typename Container::value_type;
    if constexpr (requires(std::ostream& o, const Element& e) { o << e; })
    {
        for (const Element& element : container)
            out << element << '\n';
    }
    printFrame(out, name, &container, "end");
}

// Moves [first, last) into raw storage at dest and destroys the sources.
template <typename T>
void relocate(T* first, T* last, T* dest)
{
    if constexpr (std::is_trivially_copyable_v<T>)
    {
        if (first != last)
            std::memmove(static_cast<void*>(dest), static_cast<const void*>(first),
                         static_cast<std::size_t>(last - first) * sizeof(T));
    }
    else
    {
        T* constructed = dest;
        try
        {
            for (T* p = first; p != last; ++p, ++constructed)
                std::construct_at(constructed, std::move_if_noexcept(*p));
        }
        catch (...)
        {
            std::destroy(dest, constructed);
            throw;
        }
        std::destroy(first, last);
    }
}
} // namespace ctl_impl
