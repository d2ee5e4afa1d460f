#pragma once
// Saved forms of what a logic object cannot hold yet, because the class of its elements comes
// later: an empty container in the container's own form, and a null pointer. Reading one that
// is not empty (or not null) fails the read with a clear message, never guesses at its bytes.

#include "persistence/persistence.hpp"

#include <cstdint>
#include <string>

namespace vllogunheld
{
inline void readEmptyCount(PerIstream& in, const char* what)
{
    const std::uint32_t count = Persistence::instance().readCount(in, 5, 0x4000000, what);
    if (count != 0 && !in.failed())
        in.fail(std::string("a saved ") + what + " is not empty, and this program cannot read its elements yet");
}

// "ctl_pvector" with a count of 0.
struct EmptyPVector
{
    const char* what;
    static const char* perClassName() { return "ctl_pvector"; }
    friend void perWrite(PerOstream& out, const EmptyPVector&) { perWriteCount(out, 0); }
    friend void perRead(PerIstream& in, EmptyPVector& list) { readEmptyCount(in, list.what); }
};

// "ctl_list" with a count of 0.
struct EmptyList
{
    const char* what;
    static const char* perClassName() { return "ctl_list"; }
    friend void perWrite(PerOstream& out, const EmptyList&) { perWriteCount(out, 0); }
    friend void perRead(PerIstream& in, EmptyList& list) { readEmptyCount(in, list.what); }
};

// The class of a pointer that is always null: a saved object behind it fails the read, since no
// class of that name is registered.
struct Absent
{
    static const char* perClassName() { return "VLLogUnheldObject"; }
    friend void perWrite(PerOstream&, const Absent&) {}
    friend void perRead(PerIstream& in, Absent&) { in.fail("a saved object of a class this program cannot read"); }
};

inline void writeNull(PerOstream& out)
{
    out << static_cast<const Absent*>(nullptr);
}

inline void readNull(PerIstream& in, const char* what)
{
    Absent* pAbsent = nullptr;
    in >> pAbsent;
    if (pAbsent && !in.failed())
        in.fail(std::string("a saved ") + what + " is not null, and this program cannot read it yet");
    delete pAbsent;
}
} // namespace vllogunheld
