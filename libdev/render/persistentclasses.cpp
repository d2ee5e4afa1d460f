#include "render/persistentclasses.hpp"

#include "render/boundingvolume.hpp"
#include "render/mtgeneric.hpp"
#include "render/mtsingletex.hpp"
#include "render/uvtranslation.hpp"
#include "render/uvunitytransform.hpp"
#include "render/vertexdata.hpp"

#include "persistence/persistence.hpp"

void renRegisterPersistentClasses()
{
    Persistence& persistence = Persistence::instance();
    persistence.registerClass<RenUVUnityTransform>();
    persistence.registerClass<RenUVTranslation>();
    persistence.registerClass<RenBasicBoundingVolume>();
    persistence.registerClass<RenFlexiBoundingVolume>();
    persistence.registerClass<RenMTGeneric>();
    persistence.registerClass<RenMTSingleTex>();
    // The six vertex record kinds, in their order.
    renRegisterVertexDataClasses();
}
