#pragma once
// The persistent form of the intrusive counted pointer: "CtlIntrusiveCountedPtr" in place, its
// body the object as a pointer of the object's class. The count is the object's own and is not
// written: each pointer read adds one.

#include "containers/intrusivecountedptr.hpp"
#include "persistence/persistence.hpp"

template <class T>
void perWrite(PerOstream& out, const CtlIntrusiveCountedPtr<T>& pointer)
{
    out << static_cast<const T*>(pointer.get());
}

template <class T>
void perRead(PerIstream& in, CtlIntrusiveCountedPtr<T>& pointer)
{
    pointer.reset();
    T* pObject = nullptr;
    perReadCountedPointer(in, pObject);
    if (pObject)
        pointer = CtlIntrusiveCountedPtr<T>(pObject);
}
