#pragma once
// Temporary: the engine string and vector until the containers module lands.
#include <string>
#include <vector>
using string = std::string;
template <typename T>
using ctl_vector = std::vector<T>;
