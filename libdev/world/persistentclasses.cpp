#include "world/persistentclasses.hpp"

#include "motion/persistentclasses.hpp"
#include "persistence/persistence.hpp"
#include "world/camera.hpp"
#include "world/domain.hpp"
#include "world/light.hpp"
#include "world/generalscaleplans.hpp"
#include "world/meshobject.hpp"
#include "world/portal.hpp"
#include "world/root.hpp"
#include "world/scaleplan.hpp"
#include "world/simplenonuniformscaleplan.hpp"
#include "world/skinnedobject.hpp"
#include "world/spacedata.hpp"

namespace
{
bool registerClasses()
{
    physRegisterPersistentClasses();
    Persistence& persistence = Persistence::instance();
    persistence.registerClass<W4dRoot>();
    persistence.registerClass<W4dDomain>();
    persistence.registerClass<W4dPortal>();
    persistence.registerClass<W4dCamera>();
    persistence.registerClass<W4dDirectionalLight>();
    persistence.registerClass<W4dPointLight>();
    persistence.registerClass<W4dGeneralUniformScalePlan>();
    persistence.registerClass<W4dGeneralNonUniformScalePlan>();
    persistence.registerClass<W4dSimpleUniformScalePlan>();
    persistence.registerClass<W4dSimpleNonUniformScalePlan>();
    persistence.registerClass<W4dMeshObject>();
    persistence.registerClass<W4dSpaceBarrierObstacle>();
    persistence.registerClass<W4dSpaceCircleObstacle>();
    persistence.registerClass<W4dSpacePolygonObstacle>();
    persistence.registerClass<W4dSpaceBeacon>();
    persistence.registerClass<W4dSpaceArc>();
    persistence.registerClass<W4dPhysicalSkinnedObject>();
    persistence.registerClass<W4dSkinnedObject>();
    return true;
}
} // namespace

void w4dRegisterPersistentClasses()
{
    static const bool registered = registerClasses();
    (void)registered;
}
