// Stored entity trees, read as the entity repository reads a persisted entity file: a pointer to
// an entity with everything below it; whatever is read is deleted again.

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
    W4dEntity* pRoot = nullptr;
    in >> pRoot;
    // A tree read whole is asked for its visuals' volumes and deleted from its top; a damaged read
    // leaves its pieces to the reader.
    if (!in.failed() && pRoot && !pRoot->pParent())
    {
        for (W4dEntity* pChild = pRoot->pFirstChild(); pChild; pChild = pChild->pNextSibling())
            if (pChild->hasImplementation() && pChild->hasPhysicalObject())
                pChild->physicalObject()->boundingVolume();
        delete pRoot;
    }
    return 0;
}
