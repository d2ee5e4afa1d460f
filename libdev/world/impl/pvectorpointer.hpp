#pragma once
// A pointer to a ctl_pvector, stored under the vector's own class name (its virtual name is its
// base's, which no write function is registered for).

#include "containers/pvector.hpp"
#include "persistence/persistence.hpp"
#include "persistence/pvector.hpp"

namespace w4dimpl
{
template <class T>
void writePvectorPointer(PerOstream& out, const ctl_pvector<T>* pVector)
{
    Persistence& persistence = Persistence::instance();
    const char* name = ctl_pvector<T>::perClassName();
    if (!persistence.writePointerPre(out, pVector, name, pVector, pVector ? name : nullptr))
        out << *pVector;
    persistence.writePointerPost(out, pVector, name, pVector);
}
} // namespace w4dimpl
