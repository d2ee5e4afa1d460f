// A saved file's plans: a vector of motion plan holders, one of scalar plan holders and a vector
// plan holder, read with every plan class registered, then each plan read is evaluated.

#include "motion/linearvector3dplan.hpp"
#include "motion/motionplan.hpp"
#include "motion/persistentclasses.hpp"
#include "motion/scalarplan.hpp"

#include "maths/transform3d.hpp"
#include "persistence/countedptr.hpp"
#include "persistence/intrusivecountedptr.hpp"
#include "persistence/vector.hpp"

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    physRegisterPersistentClasses();
    std::istringstream source(std::string(reinterpret_cast<const char*>(pData), size));
    PerIstream in(source);
    ctl_vector<PhysMotionPlan::PlanPtr> plans;
    ctl_vector<CtlCountedPtr<PhysScalarPlan>> scalars;
    CtlCountedPtr<PhysVector3dPlan> vector;
    in >> plans >> scalars >> vector;

    const double times[] = {-1.0, 0.0, 0.5, 1.5, 3.0, 100.0};
    for (const double t : times)
    {
        MexTransform3d result;
        for (const PhysMotionPlan::PlanPtr& plan : plans)
            if (plan.isSet())
                plan->transform(t, &result);
        for (const CtlCountedPtr<PhysScalarPlan>& scalar : scalars)
            if (scalar.isSet())
                scalar->value(t);
        MexVec3 v;
        if (vector.isSet())
            vector->value(t, v);
    }
    return 0;
}
