/*
 * Ties a mobile actor to its class data by name and turns its entity on the spot. The
 * implementation object keeps the class name and a borrowed pointer into the parser's data, and
 * lookUpClass() refills that pointer when the name is changed here or the parser reports a reload.
 * A turn reads the speed through that pointer, works out a duration and hands the entity a linear
 * motion plan. An actor made by the persistence constructor starts without an implementation, so
 * the accessors must wait until it has one.
 */
#include "game/data/mobileactor.hpp"

#include "base/debugprint.hpp"
#include "game/data/classdata.hpp"
#include "game/data/mobileactorimpl.hpp"
#include "maths/quaternion.hpp"
#include "maths/transform3d.hpp"
#include "maths/vec3.hpp"
#include "motion/linearmotionplan.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "world/entity.hpp"
#include "world/entityplan.hpp"

#include <cmath>
#include <ostream>

VLPhysMobileActorImpl::VLPhysMobileActorImpl(VLPhysMobileActor* pOwner, const string& className)
    : pOwner(pOwner), className(className), initialClassName(className)
{
    lookUpClass();
    // From here on the parser holds a pointer to this object, so the destructor has to take it out
    // again.
    VLPhysDataParser::instance().addObserver(this);
}

VLPhysMobileActorImpl::~VLPhysMobileActorImpl()
{
    VLPhysDataParser::instance().removeObserver(this);
}

// The fresh lookup goes by className, not initialClassName, so an upgraded actor stays in its
// upgraded class across a reload.
void VLPhysMobileActorImpl::dataReloaded()
{
    lookUpClass();
}

void VLPhysMobileActorImpl::lookUpClass()
{
    pClassData = VLPhysDataParser::instance().mobileObjectData(std::string_view(className.c_str()));
}

std::ostream& operator<<(std::ostream& out, const VLPhysMobileActorImpl& impl)
{
    baseWriteDebugStart(out, "VLPhysMobileActorImpl", &impl);
    baseWriteDebugEnd(out, "VLPhysMobileActorImpl", &impl);
    return out;
}

namespace
{
string entityName(const W4dEntity& entity)
{
    string name;
    entity.nameOut(&name);
    return name;
}
} // namespace

VLPhysMobileActor::VLPhysMobileActor(W4dEntity* pEntity, VLPhysRace race)
    : VLPhysActor(pEntity, race), pMobileImpl_(new VLPhysMobileActorImpl(this, entityName(*pEntity)))
{
}

VLPhysMobileActor::VLPhysMobileActor(PerConstructor constructor)
    : VLPhysActor(constructor), pMobileImpl_(nullptr)
{
}

VLPhysMobileActor::~VLPhysMobileActor()
{
    delete pMobileImpl_;
}

const VLPhysObjectData* VLPhysMobileActor::objectData() const
{
    return pMobileImpl_->pClassData;
}

const VLPhysMobileObjectData* VLPhysMobileActor::mobileObjectData() const
{
    return pMobileImpl_->pClassData;
}

const string& VLPhysMobileActor::className() const
{
    return pMobileImpl_->className;
}

const string& VLPhysMobileActor::initialClassName() const
{
    return pMobileImpl_->initialClassName;
}

void VLPhysMobileActor::changeToUpgradeClass(std::uint32_t)
{
    VLPhysMobileActorImpl& impl = *pMobileImpl_;
    // Entry 0 of the list is normally the class itself, so fewer than 2 entries leave nothing to
    // change to. The level argument is ignored: a call moves one step, to entry 1 of the present
    // class.
    if (!impl.pClassData || impl.pClassData->nUpgrades() < 2)
        return;
    impl.className = impl.pClassData->upgrade(1);
    impl.lookUpClass();
}

// upgrade(1) throws std::out_of_range for a class with a single entry, so nUpgrades() has to be
// checked before the call.
const VLPhysObjectData* VLPhysMobileActor::upgradeClassOf(const VLPhysObjectData& objectData) const
{
    return VLPhysDataParser::instance().mobileObjectData(std::string_view(objectData.upgrade(1).c_str()));
}

bool VLPhysMobileActor::isComplete() const
{
    return VLPhysActor::isComplete() && pMobileImpl_ != nullptr;
}

void VLPhysMobileActor::changeToClass(const string& className)
{
    pMobileImpl_->className = className;
    pMobileImpl_->lookUpClass();
}

// The implementation's persistence constructor neither looks up the class nor registers with the
// parser, so both happen here.
void VLPhysMobileActor::refreshClassData()
{
    pMobileImpl_->lookUpClass();
    VLPhysDataParser::instance().addObserver(pMobileImpl_);
}

double VLPhysMobileActor::turn(MexRadians angle)
{
    if (std::fabs(angle.asScalar()) < 0.0001f)
        return 0.0;
    return doTurn(angle);
}

double VLPhysMobileActor::doTurn(MexRadians angle)
{
    const VLPhysMobileObjectData* pClass = pMobileImpl_->pClassData;
    if (!pClass)
        return 0.0;
    W4dEntity& body = entity();
    const MexTransform3d from = body.localTransform();
    MexTransform3d to = from;
    to.rotate(MexQuaternion(MexVec3(0, 0, 1), angle));
    // The class's speed gives the time; a class that does not move turns at its turn rate, and
    // one that cannot turn either turns at once.
    const double speed = pClass->speed();
    const double rate = pClass->turnRate().asScalar();
    const double turnSpeed = speed > 0.0 ? speed : rate;
    // Written as a negation so that NaN also lands here. The new transform is set directly, which
    // avoids a division by zero below.
    if (!(turnSpeed > 0.0))
    {
        body.localTransform(to);
        return 0.0;
    }
    // The sign of the angle sets the direction only: -1.5 radians at a turn speed of 3 takes 0.5
    // seconds.
    const double duration = std::fabs(angle.asScalar() / turnSpeed);
    const double now = SimManager::instance().simTime().time();
    body.entityPlanForEdit().motionPlan(W4dEntityPlan::MotionPlanPtr(new PhysLinearMotionPlan(from, to, duration)),
                                        now, 1, 0);
    return duration;
}

std::ostream& operator<<(std::ostream& out, const VLPhysMobileActor& actor)
{
    baseWriteDebugStart(out, "VLPhysMobileActor", &actor);
    out << *actor.pMobileImpl_;
    baseWriteDebugEnd(out, "VLPhysMobileActor", &actor);
    return out;
}
