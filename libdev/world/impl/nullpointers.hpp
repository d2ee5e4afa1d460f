#pragma once
// Stored forms of the pointers to kinds whose objects entities do not hold yet: always null when
// written; a file that stores an object there is refused.

#include "persistence/persistence.hpp"

namespace w4dimpl
{
void writeNullPointer(PerOstream& out, const char* declaredName);
// Fails the stream when the file gives an object.
void readNullPointer(PerIstream& in, const char* declaredName, PerTypeKey key);
// A "CtlCountedPtr" whose holder pointer is null.
void writeNullCountedPointer(PerOstream& out, const void* pPointer);
void readNullCountedPointer(PerIstream& in, void* pPointer, PerTypeKey pointerKey, PerTypeKey holderKey);
} // namespace w4dimpl
