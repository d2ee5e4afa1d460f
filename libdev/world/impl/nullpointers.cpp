/*
 * Writes and reads pointer slots that must be null, keeping the same layout that a real pointer or
 * counted pointer would have. The counted forms wrap the plain ones in a "CtlCountedPtr" block, so
 * both reading paths refuse an object in the same place.
 */
#include "world/impl/nullpointers.hpp"

#include "containers/string.hpp"

void w4dimpl::writeNullPointer(PerOstream& out, const char* declaredName)
{
    Persistence& persistence = Persistence::instance();
    // The result is not needed: a null pointer has no object to write between the two calls.
    persistence.writePointerPre(out, nullptr, declaredName, nullptr, nullptr);
    persistence.writePointerPost(out, nullptr, declaredName, nullptr);
}

void w4dimpl::readNullPointer(PerIstream& in, const char* declaredName, PerTypeKey key)
{
    void* pObject = nullptr;
    Persistence::instance().readAbstractPointer(in, &pObject, declaredName, key);
    // A stream that has already failed keeps its first error instead of getting this one.
    if (pObject && !in.failed())
        in.fail(string("an object of class ") + declaredName + " where none can be stored");
}

void w4dimpl::writeNullCountedPointer(PerOstream& out, const void* pPointer)
{
    Persistence& persistence = Persistence::instance();
    // pPointer serves only as the block's identity; its contents are not looked at.
    persistence.writeObjectPre(out, pPointer, "CtlCountedPtr");
    writeNullPointer(out, "CtlCountHolder");
    persistence.writeObjectPost(out, pPointer, "CtlCountedPtr");
}

void w4dimpl::readNullCountedPointer(PerIstream& in, void* pPointer, PerTypeKey pointerKey, PerTypeKey holderKey)
{
    Persistence& persistence = Persistence::instance();
    persistence.readObjectPre(in, pPointer, "CtlCountedPtr", pointerKey);
    readNullPointer(in, "CtlCountHolder", holderKey);
    persistence.readObjectPost(in, pPointer, "CtlCountedPtr");
}
