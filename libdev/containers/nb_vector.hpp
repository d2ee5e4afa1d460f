#pragma once

// ctl_nb_vector: a ctl_vector of plain data (no pointers, no persistence of its own), whose
// persistent form is its elements as one block of bytes.

#include "containers/vector.hpp"

#include <type_traits>

template <typename T>
class ctl_nb_vector : public ctl_vector<T>
{
    static_assert(std::is_trivially_copyable_v<T>, "ctl_nb_vector holds plain data only");

public:
    using ctl_vector<T>::ctl_vector;
    ctl_nb_vector() = default;

    static const char* perClassName() noexcept { return "ctl_nb_vector"; }
};

template <typename T>
std::ostream& operator<<(std::ostream& out, const ctl_nb_vector<T>& vector)
{
    ctl_impl::printContainer(out, "ctl_nb_vector", vector);
    return out;
}
