#pragma once
// Registers the world library's classes that persisted entity files store behind base-class
// pointers, after the motion-plan classes. Only the first call registers.

#include <vector>

void w4dRegisterPersistentClasses();
// The names registered by the first call, in their order; empty before it.
const std::vector<const char*>& w4dPersistentClassNames();
