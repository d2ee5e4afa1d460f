#pragma once
// Temporary: the engine vector until the containers module's templates land.
#include "containers/string.hpp"
#include <vector>
template <typename T>
using ctl_vector = std::vector<T>;
