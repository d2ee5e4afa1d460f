/*
 * Tells the persistence registry about concrete renderer classes, among them UV transforms,
 * bounding volumes, lights, mesh instances, multi-textures and vertex data. A class that is stored
 * through a base pointer but not registered could not be made again on reading, so a new one needs
 * its line here.
 */
#include "render/persistentclasses.hpp"

#include "render/boundingvolume.hpp"
#include "render/impl/ilight.hpp"
#include "render/light.hpp"
#include "render/meshinstance.hpp"
#include "render/mtgeneric.hpp"
#include "render/mtsingletex.hpp"
#include "render/skinnedmeshinstance.hpp"
#include "render/ttfpolygon.hpp"
#include "render/uvtranslation.hpp"
#include "render/uvunitytransform.hpp"
#include "render/vertexdata.hpp"

#include "persistence/persistence.hpp"

void renRegisterPersistentClasses()
{
    Persistence& persistence = Persistence::instance();
    persistence.registerClass<RenUVUnityTransform>();
    persistence.registerClass<RenUVTranslation>();
    persistence.registerClass<RenTTFRectangle>();
    // RenSkinnedMesh makes one of these and writes it through a RenBoundingVolume pointer.
    persistence.registerClass<RenBasicBoundingVolume>();
    persistence.registerClass<RenFlexiBoundingVolume>();
    persistence.registerClass<RenDirectionalLight>();
    persistence.registerClass<RenPointLight>();
    persistence.registerClass<RenIDirectionalLight>();
    persistence.registerClass<RenIPointLight>();
    persistence.registerClass<RenFixedMeshInstance>();
    persistence.registerClass<RenSkinnedMeshInstance>();
    persistence.registerClass<RenMTGeneric>();
    persistence.registerClass<RenMTSingleTex>();
    // The six vertex record kinds, in their order.
    renRegisterVertexDataClasses();
}
