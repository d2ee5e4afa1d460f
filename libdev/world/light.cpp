/*
 * Ties light entities to the renderer lights they own and to the entities they light. Changes to
 * the enabled, switched and culled flags pass through apply, which turns the renderer light on or
 * off; refresh follows the transform and scales the colour by the intensity plan, at most once per
 * render pass. A light and its lit entities point at each other, so addLitEntity and
 * removeLitEntity change both sides together. A root at the top of the tree lists the light too,
 * and destruction has to undo both links before the light's data goes.
 */
#include "world/light.hpp"

#include "maths/sphere3d.hpp"
#include "maths/transform3d.hpp"
#include "motion/scalarplan.hpp"
#include "render/light.hpp"
#include "world/impl/lightimpl.hpp"
#include "world/locallightlist.hpp"
#include "world/manager.hpp"
#include "world/root.hpp"

#include <algorithm>
#include <cmath>
#include <ostream>

W4dLightImpl::W4dLightImpl(W4dLight* pOwner, RenLight* pRenLight, bool bounded)
    : pOwner_(pOwner), pRenLight_(pRenLight), bounded_(bounded)
{
    litEntities_.reserve(4);
}

W4dLightImpl::~W4dLightImpl()
{
    delete pRenLight_;
}

// Culling stays out of effective_, so a culled light still reports itself effective while its
// renderer light is off. The renderer is called only when its state has to change.
void W4dLightImpl::apply()
{
    effective_ = enabled_ && switchedOn_;
    if (effective_ && !culled_)
    {
        if (!pRenLight_->isOn())
            pRenLight_->turnOn();
    }
    else if (pRenLight_->isOn())
        pRenLight_->turnOff();
}

W4dLight::W4dLight(W4dEntity* pParent, const MexTransform3d& localTransform, RenLight* pRenLight, bool bounded)
    : W4dEntity(pParent, localTransform), pLightImpl_(new W4dLightImpl(this, pRenLight, bounded))
{
    setSecondFlag(1, true);
    pRenLight->turnOff();
    // The derived part does not exist yet, so addLight must not count on its overrides. The scope
    // is still GLOBAL here.
    if (W4dRoot* pRoot = findRoot())
        pRoot->addLight(this);
}

W4dLightImpl::W4dLightImpl(PerConstructor)
{
}

W4dLight::W4dLight(PerConstructor) : W4dEntity(PerConstructor{})
{
}

// A light built through PerConstructor and never filled has no data, so there is nothing to undo.
// Otherwise the lit entities must be cleared before pLightImpl_ is deleted, because their list
// lives in it.
W4dLight::~W4dLight()
{
    if (!pLightImpl_)
        return;
    if (W4dRoot* pRoot = hasImplementation() ? findRoot() : nullptr)
        pRoot->removeLight(this);
    clearLitEntities();
    delete pLightImpl_;
    pLightImpl_ = nullptr;
}

W4dRoot* W4dLight::findRoot() const
{
    const W4dEntity* pTop = this;
    while (pTop->pParent())
        pTop = pTop->pParent();
    return pTop->isRoot() ? const_cast<W4dRoot*>(static_cast<const W4dRoot*>(pTop)) : nullptr;
}

bool W4dLight::intersectsLine(const MexLine3d&, float*, Accuracy) const
{
    return false;
}

void W4dLight::debugPrint(std::ostream&) const
{
}

void W4dLight::scope(Scope newScope)
{
    if (newScope == scope_)
        return;
    // The light leaves the root under its old scope and returns under the new one, so the root
    // does not look for it in the wrong list.
    W4dRoot* pRoot = findRoot();
    if (pRoot)
        pRoot->removeLight(this);
    scope_ = newScope;
    if (pRoot)
        pRoot->addLight(this);
}

void W4dLight::colour(const RenColour& colour)
{
    pLightImpl_->pRenLight_->setColour(colour);
}

void W4dLight::enable()
{
    pLightImpl_->enabled_ = true;
    pLightImpl_->apply();
    refresh();
}

void W4dLight::disable()
{
    pLightImpl_->enabled_ = false;
    pLightImpl_->apply();
}

bool W4dLight::isEnabled() const
{
    return pLightImpl_->enabled_;
}

void W4dLight::switchOn()
{
    pLightImpl_->switchedOn_ = true;
    pLightImpl_->apply();
    refresh();
}

void W4dLight::switchOff()
{
    pLightImpl_->switchedOn_ = false;
    pLightImpl_->apply();
}

bool W4dLight::isSwitchedOn() const
{
    return pLightImpl_->switchedOn_;
}

void W4dLight::setCulled(bool culled)
{
    pLightImpl_->culled_ = culled;
    pLightImpl_->apply();
}

bool W4dLight::isCulled() const
{
    return pLightImpl_->culled_;
}

bool W4dLight::isEffective() const
{
    return pLightImpl_->effective_;
}

void W4dLight::refresh()
{
    W4dLightImpl& impl = *pLightImpl_;
    // Either flag alone is enough to go on, so an enabled light keeps following its transform even
    // while it is switched off.
    if (!impl.enabled_ && !impl.switchedOn_)
        return;
    const std::int64_t counter = W4dManager::instance().renderPassNumber();
    // A second call in the same pass does nothing, so a light shared by several lit entities is
    // updated once.
    if (counter == impl.updateStamp_)
        return;
    impl.updateStamp_ = counter;
    update();
    if (!impl.plan_.isSet())
        return;
    const double t = W4dManager::instance().time() - impl.planStartTime_;
    const double d = impl.plan_->duration();
    // A plan without length has no period to repeat.
    if (t < 0.0 || d <= 0.0 || t > d * (double(impl.planRepetitions_) + 1.0))
        return;
    // Folds the time into one period: with d 2 and 3 repetitions the plan runs until t 8, and t 5
    // gives local 1. Outside that span the colour last set stays.
    const double local = t - d * std::floor(t / d);
    const float v = impl.plan_->value(local);
    const RenColour& base = *impl.pBaseColour_;
    impl.pRenLight_->setColour(RenColour(base.r() * v, base.g() * v, base.b() * v, base.alpha()));
}

void W4dLight::intensityPlan(const ScalarPlanPtr& plan, double startTime, std::uint32_t repetitions)
{
    W4dLightImpl& impl = *pLightImpl_;
    // Taken once, since refresh overwrites the renderer's colour with scaled values; taking it
    // again for a second plan would scale an already scaled colour.
    if (!impl.pBaseColour_)
        impl.pBaseColour_ = std::make_unique<RenColour>(impl.pRenLight_->colour());
    impl.plan_ = plan;
    impl.planStartTime_ = startTime;
    impl.planRepetitions_ = repetitions;
}

MexSphere3d& W4dLight::sphere()
{
    if (!pLightImpl_->pSphere_)
        pLightImpl_->pSphere_ = std::make_unique<MexSphere3d>();
    return *pLightImpl_->pSphere_;
}

const MexSphere3d& W4dLight::boundingVolume()
{
    updateBoundingVolume();
    return sphere();
}

bool W4dLight::isBounded() const
{
    return pLightImpl_->bounded_;
}

// Duplicates are not filtered: an entity added twice is held twice on both sides, and each
// removeLitEntity takes away one pair.
void W4dLight::addLitEntity(W4dEntity* pEntity)
{
    pLightImpl_->litEntities_.push_back(pEntity);
    pEntity->localLightList().add(this);
}

void W4dLight::removeLitEntity(W4dEntity* pEntity)
{
    Entities& lit = pLightImpl_->litEntities_;
    const auto it = std::find(lit.begin(), lit.end(), pEntity);
    if (it != lit.end())
        lit.erase(it);
    if (pEntity->hasLocalLightList())
        pEntity->localLightList().remove(this);
}

void W4dLight::clearLitEntities()
{
    Entities& lit = pLightImpl_->litEntities_;
    // Changes only the entities' lists; calling removeLitEntity here would erase from lit during
    // the loop.
    for (W4dEntity* pEntity : lit)
        if (pEntity->hasLocalLightList())
            pEntity->localLightList().remove(this);
    lit.clear();
}

const W4dEntity::Entities& W4dLight::litEntities() const
{
    return pLightImpl_->litEntities_;
}

bool W4dLight::isVisibleInTree() const
{
    for (const W4dEntity* pEntity = this; pEntity; pEntity = pEntity->pParent())
        if (!pEntity->visible())
            return false;
    return true;
}

RenLight& W4dLight::renLight() const
{
    return *pLightImpl_->pRenLight_;
}

// Directional

namespace
{
// A directional light keeps its direction in its position: direction (0, -1, 0) is placed at (0,
// 1, 0), and update negates the global position to get it back.
MexTransform3d placedAgainst(const MexVec3& direction)
{
    return MexTransform3d(MexPoint3d(-direction.x(), -direction.y(), -direction.z()));
}
} // namespace

W4dDirectionalLight::W4dDirectionalLight(W4dEntity* pParent, const MexVec3& direction)
    : W4dDirectionalLight(pParent, direction, new RenDirectionalLight())
{
}

W4dDirectionalLight::W4dDirectionalLight(W4dEntity* pParent, const MexVec3& direction, RenDirectionalLight* pLight)
    : W4dLight(pParent, placedAgainst(direction), pLight, false), pDirectional_(pLight)
{
}

W4dDirectionalLight::W4dDirectionalLight(PerConstructor) : W4dLight(PerConstructor{})
{
}

void W4dDirectionalLight::cacheRenLight()
{
    pDirectional_ = static_cast<RenDirectionalLight*>(&renLight());
}

// White gives 0.9999 times 1e10, as 0.3333 falls just short of a third.
double W4dDirectionalLight::importance() const
{
    const RenColour& c = pDirectional_->colour();
    return std::min(1.0, double(c.r() + c.g() + c.b()) * 0.3333) * 1e10;
}

void W4dDirectionalLight::update()
{
    const MexPoint3d position = globalTransform().position();
    MexVec3 direction(-position.x(), -position.y(), -position.z());
    // A light at the origin keeps its direction: there is no unit vector to take.
    if (direction.length() > 0.0f)
    {
        direction.normalise();
        pDirectional_->setDirection(direction);
    }
}

void W4dDirectionalLight::updateBoundingVolume()
{
}

// Point

W4dPointLight::W4dPointLight(W4dEntity* pParent, const MexPoint3d& position, const RenColour& colour, float range)
    : W4dPointLight(pParent, position, colour, new RenPointLight(range))
{
}

W4dPointLight::W4dPointLight(W4dEntity* pParent, const MexPoint3d& position, const RenColour& colour,
                             RenPointLight* pLight)
    : W4dLight(pParent, MexTransform3d(position), pLight, true), pPoint_(pLight)
{
    pLight->setColour(colour);
}

W4dPointLight::W4dPointLight(PerConstructor) : W4dLight(PerConstructor{})
{
}

void W4dPointLight::cacheRenLight()
{
    pPoint_ = static_cast<RenPointLight*>(&renLight());
}

double W4dPointLight::importance() const
{
    return pPoint_->totalIntensity();
}

void W4dPointLight::update()
{
    pPoint_->setPosition(globalTransform().position());
}

// The renderer light's range is the radius, so a moved light or a changed range is picked up at
// the next boundingVolume call.
void W4dPointLight::updateBoundingVolume()
{
    sphere() = MexSphere3d(globalTransform().position(), pPoint_->range());
}

void W4dPointLight::constantAttenuation(float value)
{
    pPoint_->setConstantAttenuation(value);
}

void W4dPointLight::linearAttenuation(float value)
{
    pPoint_->setLinearAttenuation(value);
}

void W4dPointLight::quadraticAttenuation(float value)
{
    pPoint_->setQuadraticAttenuation(value);
}

// Local light list

W4dLocalLightList::W4dLocalLightList()
{
    lights_.reserve(4);
}

void W4dLocalLightList::add(W4dLight* pLight)
{
    lights_.push_back(pLight);
}

void W4dLocalLightList::remove(W4dLight* pLight)
{
    const auto it = std::find(lights_.begin(), lights_.end(), pLight);
    if (it != lights_.end())
        lights_.erase(it);
}

// Invisible lights are switched off rather than skipped, so one left on earlier does not stay on
// for this entity.
void W4dLocalLightList::switchOn()
{
    for (W4dLight* pLight : lights_)
    {
        if (pLight->isVisibleInTree())
            pLight->switchOn();
        else
            pLight->switchOff();
    }
}

void W4dLocalLightList::switchOff()
{
    for (auto it = lights_.rbegin(); it != lights_.rend(); ++it)
        (*it)->switchOff();
}

// Each removeLitEntity call erases the light from this very list through the owner, which is what
// ends the loop; owner must be the entity that holds the list.
void W4dLocalLightList::clear(W4dEntity& owner)
{
    while (!lights_.empty())
        lights_.back()->removeLitEntity(&owner);
}
