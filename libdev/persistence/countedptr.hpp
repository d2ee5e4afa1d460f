#pragma once
// The persistent forms of the counted pointers and their holder. A counted pointer is an object
// in place ("CtlCountedPtr", "CtlConstCountedPtr") whose body is its holder as a pointer
// declared "CtlCountHolder"; the holder's body is its object as a pointer of the object's own
// class. The count is not written: every counted pointer read with a holder counts once, so
// pointers that shared an object before writing share one holder again after reading.

#include "containers/constcountedptr.hpp"
#include "containers/countedptr.hpp"
#include "containers/countholder.hpp"
#include "persistence/persistence.hpp"

namespace perimpl
{
inline const char* const HOLDER_NAME = "CtlCountHolder";

template <class T>
void writeCountedBody(PerOstream& out, const ctl_impl::CountedPtrBody<T>& pointer)
{
    Persistence& persistence = Persistence::instance();
    const CtlCountHolder<T>* pHolder = pointer.holder();
    if (!persistence.writePointerPre(out, pHolder, HOLDER_NAME, pHolder, pHolder ? HOLDER_NAME : nullptr))
        out << *pHolder;
    persistence.writePointerPost(out, pHolder, HOLDER_NAME, pHolder);
}

template <class T>
void readCountedBody(PerIstream& in, ctl_impl::CountedPtrBody<T>& pointer)
{
    using Holder = CtlCountHolder<T>;
    pointer.reset();
    Persistence& persistence = Persistence::instance();
    Holder* pHolder = nullptr;
    in.setNextPointerMode(PerPointerMode::COUNTED);
    if (!persistence.readPointerPre(in, &pHolder, HOLDER_NAME, perTypeKey<Holder>()))
    {
        Holder* pNew = new Holder(nullptr);
        in >> *pNew;
    }
    persistence.readPointerPost(in, &pHolder, HOLDER_NAME, perTypeKey<Holder>());
    pointer.shareHolder(pHolder);
}
} // namespace perimpl

template <class T>
void perWrite(PerOstream& out, const CtlCountHolder<T>& holder)
{
    out << static_cast<const T*>(holder.object());
}

template <class T>
void perRead(PerIstream& in, CtlCountHolder<T>& holder)
{
    T* pObject = nullptr;
    perReadOwnedPointer(in, pObject);
    holder.setObject(pObject);
}

template <class T>
void perWrite(PerOstream& out, const CtlCountedPtr<T>& pointer)
{
    perimpl::writeCountedBody(out, pointer);
}

template <class T>
void perRead(PerIstream& in, CtlCountedPtr<T>& pointer)
{
    perimpl::readCountedBody(in, pointer);
}

template <class T>
void perWrite(PerOstream& out, const CtlConstCountedPtr<T>& pointer)
{
    perimpl::writeCountedBody(out, pointer);
}

template <class T>
void perRead(PerIstream& in, CtlConstCountedPtr<T>& pointer)
{
    perimpl::readCountedBody(in, pointer);
}
