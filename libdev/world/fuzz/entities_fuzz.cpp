// Stored entity trees, read as the entity repository reads a persisted entity file: a pointer to
// an entity with everything around it; whatever is read is deleted again, also after a failed
// read, so that a leak is a finding.

#include "persistence/persistence.hpp"
#include "render/persistentclasses.hpp"
#include "world/entity.hpp"
#include "world/physicalobject.hpp"
#include "world/persistentclasses.hpp"

#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    static const bool registered = (w4dRegisterPersistentClasses(), renRegisterPersistentClasses(), true);
    (void)registered;
    std::istringstream source(std::string(reinterpret_cast<const char*>(pData), size), std::ios::binary);
    PerIstream in(source);
    W4dEntity* pRead = nullptr;
    in >> pRead;
    if (!pRead)
        return 0;
    // A tree read whole is asked for its visuals' volumes; what was read is deleted from its top
    // (a failed read leaves only the entity asked for, without links).
    W4dEntity* pTop = pRead;
    while (pTop->pParent())
        pTop = pTop->pParent();
    if (!in.failed())
        for (W4dEntity* pChild = pTop->pFirstChild(); pChild; pChild = pChild->pNextSibling())
            if (pChild->hasImplementation() && pChild->hasPhysicalObject())
                pChild->physicalObject()->boundingVolume();
    delete pTop;
    return 0;
}
