/*
 * Registers the world classes with the persistence registry and keeps a list of their names in the
 * same order. The public function triggers registerClasses through a static local, so repeated
 * calls do nothing more. Each class passes through NamingRegistry, which updates the registry and
 * the list together, so the two cannot drift apart by a forgotten entry.
 */
#include "world/persistentclasses.hpp"

#include "motion/persistentclasses.hpp"
#include "persistence/persistence.hpp"
#include "world/animationdata.hpp"
#include "world/camera.hpp"
#include "world/colourpulsedata.hpp"
#include "world/compositemotiondata.hpp"
#include "world/domain.hpp"
#include "world/emitterdata.hpp"
#include "world/light.hpp"
#include "world/lightdata.hpp"
#include "world/generalscaleplans.hpp"
#include "world/globalplanadaptor.hpp"
#include "world/meshobject.hpp"
#include "world/particleemitters.hpp"
#include "world/portal.hpp"
#include "world/root.hpp"
#include "world/scaleplan.hpp"
#include "world/shadow.hpp"
#include "world/simplenonuniformscaleplan.hpp"
#include "world/specialentities.hpp"
#include "world/texturecycle.hpp"
#include "world/skinnedobject.hpp"
#include "world/spacedata.hpp"
#include "world/tracktargetplan.hpp"

namespace
{
// A static local is created on first use, so the list is ready even if registration runs while
// other statics are still being set up.
std::vector<const char*>& registeredNames()
{
    static std::vector<const char*> names;
    return names;
}

// Registers with the persistence registry and notes the name, in order.
struct NamingRegistry
{
    // T must be a complete type with a static perClassName(), hence the include for each class's
    // header. The list keeps the returned pointer, not a copy of the text, so the name must last
    // as long as the program, as a string literal does.
    template <class T>
    void registerClass()
    {
        Persistence::instance().registerClass<T>();
        registeredNames().push_back(T::perClassName());
    }
};

bool registerClasses()
{
    // The motion classes go in first and bypass NamingRegistry, so their names do not appear in
    // this list.
    physRegisterPersistentClasses();
    NamingRegistry persistence;
    // The first name in the list is that of W4dRoot and the last that of W4dGlobalPlanAdaptor;
    // moving a line changes the order callers see.
    persistence.registerClass<W4dRoot>();
    persistence.registerClass<W4dDomain>();
    persistence.registerClass<W4dGeneric>();
    persistence.registerClass<W4dGenericComposite>();
    persistence.registerClass<W4dSprite3d>();
    persistence.registerClass<W4dSpinSprite>();
    persistence.registerClass<W4dPortal>();
    persistence.registerClass<W4dCamera>();
    persistence.registerClass<W4dCustom>();
    persistence.registerClass<W4dClipper>();
    persistence.registerClass<W4dDirectionalLight>();
    persistence.registerClass<W4dPointLight>();
    persistence.registerClass<W4dShadowTerrainProjected>();
    persistence.registerClass<W4dShadowProjected2d>();
    persistence.registerClass<W4dShadowFixed>();
    persistence.registerClass<W4dCycleMultiTextureData>();
    persistence.registerClass<W4dUVEnvMapData>();
    persistence.registerClass<W4dUVTranslateData>();
    persistence.registerClass<W4dUVRotationData>();
    persistence.registerClass<W4dUVTXWTranslateData>();
    persistence.registerClass<W4dMultiColourPulseData>();
    persistence.registerClass<W4dLightData>();
    persistence.registerClass<W4dColourFadeData>();
    persistence.registerClass<W4dCompositeMotionData>();
    persistence.registerClass<W4dScaleAnimationData>();
    persistence.registerClass<W4dSimpleAlphaData>();
    persistence.registerClass<W4dVisibilityAnimationData>();
    persistence.registerClass<W4dSoundAnimationData>();
    persistence.registerClass<W4dMeshAlphaAnimationData>();
    persistence.registerClass<W4dGeneralUniformScalePlan>();
    persistence.registerClass<W4dGeneralNonUniformScalePlan>();
    persistence.registerClass<W4dSimpleUniformScalePlan>();
    persistence.registerClass<W4dSimpleNonUniformScalePlan>();
    persistence.registerClass<W4dMeshObject>();
    // The concrete emitters are listed, not their abstract base W4dPhysicalObject, since reading
    // has to create an object of the stored class.
    persistence.registerClass<W4dSTFEmitter>();
    persistence.registerClass<W4dTTFEmitter>();
    persistence.registerClass<W4dEmitterData>();
    persistence.registerClass<W4dSpaceBarrierObstacle>();
    persistence.registerClass<W4dSpaceCircleObstacle>();
    persistence.registerClass<W4dSpacePolygonObstacle>();
    persistence.registerClass<W4dSpaceBeacon>();
    persistence.registerClass<W4dSpaceArc>();
    persistence.registerClass<W4dTextureCycleDataTimeBasedI>();
    persistence.registerClass<W4dPhysicalSkinnedObject>();
    persistence.registerClass<W4dSkinnedObject>();
    // Plans of tracking heads and world-space paths, so that a saved battle reads back.
    persistence.registerClass<W4dTrackTargetPlan>();
    persistence.registerClass<W4dGlobalPlanAdaptor>();
    // The value carries no information; it only lets the call initialise a static.
    return true;
}
} // namespace

void w4dRegisterPersistentClasses()
{
    // The language runs this initialiser once, even if several threads arrive together; the others
    // wait until it has finished.
    static const bool registered = registerClasses();
    (void)registered;
}

// Returns the live list rather than a copy, so a reference taken before registration shows the
// names afterwards.
const std::vector<const char*>& w4dPersistentClassNames()
{
    return registeredNames();
}
