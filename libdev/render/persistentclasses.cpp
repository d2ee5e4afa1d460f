#include "render/persistentclasses.hpp"

#include "render/boundingvolume.hpp"
#include "render/vertexdata.hpp"

#include "persistence/persistence.hpp"

void renRegisterPersistentClasses()
{
    Persistence& persistence = Persistence::instance();
    persistence.registerClass<RenBasicBoundingVolume>();
    persistence.registerClass<RenFlexiBoundingVolume>();
    // The six vertex record kinds, in their order.
    renRegisterVertexDataClasses();
}
