/*
 * Registers the plan classes with the one Persistence instance; the work is done in the
 * constructor, which the function at the end runs on its first call.
 */
#include "motion/persistentclasses.hpp"

#include "motion/acceleratedscalarplan.hpp"
#include "motion/acceleratetumbleplan.hpp"
#include "motion/acceleratingintervalscalarplan.hpp"
#include "motion/linearmotionplan.hpp"
#include "motion/linearscalarplan.hpp"
#include "motion/lineartravelplan.hpp"
#include "motion/linearvector3dplan.hpp"
#include "motion/locationrotationplan.hpp"
#include "motion/movespinplan.hpp"
#include "motion/timedangleplan.hpp"
#include "motion/timedspinplan.hpp"

#include "persistence/persistence.hpp"

PhysPersistentClasses::PhysPersistentClasses()
{
    Persistence& persistence = Persistence::instance();
    // PhysLocationRotationPlan is absent because it is abstract and no object has it as its final
    // class. PhysParabolaMotionPlan is absent too, since it is not saved.
    persistence.registerClass<PhysLinearTravelPlan>();
    persistence.registerClass<PhysLinearMotionPlan>();
    persistence.registerClass<PhysAccelerateTumblePlan>();
    persistence.registerClass<PhysTimedAnglePlan>();
    persistence.registerClass<PhysTimedSpinPlan>();
    persistence.registerClass<PhysMoveSpinPlan>();
    persistence.registerClass<PhysAcceleratedScalarPlan>();
    persistence.registerClass<PhysLinearScalarPlan>();
    persistence.registerClass<PhysAcceleratingIntervalScalarPlan>();
    persistence.registerClass<PhysLinearVector3dPlan>();
    persistence.registerClass<PhysDefaultLocationRotationPlan>();
    persistence.registerClass<PhysLocationRotationPlanSingleLocation>();
    persistence.registerClass<PhysLocationRotationPlanConstant>();
}

// The function's static is initialised once, so later calls register nothing again and return the
// same object. Call it before plans are read.
const PhysPersistentClasses& physRegisterPersistentClasses()
{
    // Never destroyed: it does nothing at exit.
    static const PhysPersistentClasses* const pClasses = new PhysPersistentClasses;
    return *pClasses;
}
