#pragma once
// A 4-byte value of a saved record as bare bytes with the stream's raw-mode count raised around it.

#include "persistence/persistence.hpp"

template <class T>
void vlLogWriteInRawMode(PerOstream& out, const T& value)
{
    Persistence& persistence = Persistence::instance();
    persistence.setRawMode(out, true);
    perWriteRaw(out, value);
    persistence.setRawMode(out, false);
}

template <class T>
void vlLogReadInRawMode(PerIstream& in, T& value)
{
    Persistence& persistence = Persistence::instance();
    persistence.setRawMode(in, true);
    perReadRaw(in, value);
    persistence.setRawMode(in, false);
}
