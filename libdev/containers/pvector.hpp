#pragma once

// ctl_pvector: a ctl_vector of pointers to T with a persistent form of its own. It does not
// own the objects: their owner deletes them where needed.

#include "containers/vector.hpp"

template <typename T>
class ctl_pvector : public ctl_vector<T*>
{
public:
    using ctl_vector<T*>::ctl_vector;
    ctl_pvector() = default;

    static const char* perClassName() noexcept { return "ctl_pvector"; }
};

template <typename T>
std::ostream& operator<<(std::ostream& out, const ctl_pvector<T>& vector)
{
    ctl_impl::printContainer(out, "ctl_pvector", vector);
    return out;
}
