/*
 * Gives the callback interface its out-of-line destructor and prints an instance by its address.
 */
#include "navigation/logiccallbacks.hpp"

#include <ostream>

NavLogicCallbacks::~NavLogicCallbacks() = default;

std::ostream& operator<<(std::ostream& out, const NavLogicCallbacks& callbacks)
{
    return out << "NavLogicCallbacks " << static_cast<const void*>(&callbacks);
}
