/*
 * Decides which lights are enabled on a device and what ambient colour goes with them. The manager
 * gives each added light an index; a light set holds plain pointers to lights and, when made
 * current, turns the old set's lights off, its own on and sends its ambient colour. Flat mode
 * swaps the lights for one summed colour sent as ambient. Manager and sets point at each other, so
 * whichever dies first unlinks itself from the other.
 */
#include "render/lightmanager.hpp"

#include "render/d3dchecker.hpp"
#include "render/impl/devicei.hpp"
#include "render/impl/ilight.hpp"
#include "render/light.hpp"
#include "render/matbody.hpp"
#include "render/material.hpp"
#include "render/statemanager.hpp"

#include <algorithm>

namespace
{
platform::gfx::Device* d3dOf(const RenLightManager* pManager)
{
    return pManager->device()->d3dDevice();
}
} // namespace

RenLightSet::RenLightSet(RenLightManager* pManager)
    : RenIAbstractHolder(pManager), pManager_(pManager), packedAmbient_(RenColour::black().asD3DColour())
{
    lights_.setPendingReserve(5);
    pManager_->sets_.push_back(this);
}

// A copy holds the same light pointers, so it registers itself as well; otherwise removeLight()
// would miss it. Nothing is sent to the device here.
RenLightSet::RenLightSet(const RenLightSet& other)
    : RenIAbstractHolder(other),
      pManager_(other.pManager_),
      lights_(other.lights_),
      packedAmbient_(other.packedAmbient_),
      lightingOn_(other.lightingOn_),
      enabledCount_(other.enabledCount_)
{
    if (pManager_)
        pManager_->sets_.push_back(this);
}

RenLightSet::~RenLightSet()
{
    if (pManager_)
    {
        auto& sets = pManager_->sets_;
        sets.erase(std::remove(sets.begin(), sets.end(), this), sets.end());
    }
}

void RenLightSet::apply(RenIDevice&)
{
    if (pManager_)
        pManager_->makeCurrent(this);
}

bool RenLightSet::equals(const RenIAbstractHolder& other) const
{
    const auto* pOther = dynamic_cast<const RenLightSet*>(&other);
    return pOther && pOther->lights_.size() == lights_.size() &&
           std::equal(lights_.begin(), lights_.end(), pOther->lights_.begin()) &&
           pOther->packedAmbient_ == packedAmbient_ && pOther->lightingOn_ == lightingOn_;
}

RenIAbstractHolder* RenLightSet::clone() const
{
    return new RenLightSet(*this);
}

void RenLightSet::print(std::ostream& out) const
{
    out << "lighting state with " << enabledCount_ << " lights " << (lightingOn_ ? "(enabled)" : "(disabled)");
}

void RenLightSet::setAmbient(std::uint32_t packed)
{
    packedAmbient_ = packed;
    renD3DChecker().checkResult(
        pManager_->device()->pStateManager()->setState(platform::gfx::RenderState::ambient, packed),
        "D:\\libdev\\Render\\Source\\LightMgr:140 pRenIDev()->pStateManager()->setState(D3DRS_AMBIENT, ambient_)");
}

// Three lights count as 3 while lightingOn_ is set and as 0 otherwise. The count follows that
// flag, not the device, so setLightingOn() must store the flag first.
void RenLightSet::updateEnabledCount()
{
    enabledCount_ = lightingOn_ ? lights_.size() : 0;
}

void RenLightSet::enableLights(bool on)
{
    for (RenILight* pLight : lights_)
        pLight->enable(d3dOf(pManager_), on);
    updateEnabledCount();
}

void RenLightSet::setLightingOn(bool on)
{
    lightingOn_ = on;
    enableLights(on);
}

void RenLightSet::activate()
{
    enableLights(lightingOn_);
    setAmbient(packedAmbient_);
}

// Leaves lightingOn_ alone, so that a later activate() brings the same state back.
void RenLightSet::deactivate()
{
    for (RenILight* pLight : lights_)
        pLight->enable(d3dOf(pManager_), false);
    updateEnabledCount();
}

void RenLightSet::add(RenILight* pLight)
{
    lights_.push_back(pLight);
    pLight->enable(d3dOf(pManager_), lightingOn_);
    updateEnabledCount();
}

void RenLightSet::remove(RenILight* pLight)
{
    pLight->enable(d3dOf(pManager_), false);
    // Drops one entry at most, searching from the back. A light that is not in the set leaves the
    // list as it is.
    if (!lights_.empty() && lights_.back() == pLight)
        lights_.pop_back();
    else
        for (auto it = lights_.end(); it != lights_.begin();)
            if (*--it == pLight)
            {
                lights_.erase(it);
                break;
            }
    updateEnabledCount();
}

bool RenLightSet::contains(const RenILight* pLight) const
{
    return std::find(lights_.begin(), lights_.end(), pLight) != lights_.end();
}

RenLightManager::RenLightManager(RenIDevice* pDevice, std::uint32_t maxLights)
    : RenISnapshotManager(pDevice, true), packedAmbient_(ambient_.asD3DColour()), maxLights_(maxLights)
{
    pDefaultSet_ = std::make_unique<RenLightSet>(this);
    // Activating the set sends its ambient colour, so the device needs its state manager before
    // this object is built.
    makeCurrent(pDefaultSet_.get());
}

RenLightManager::~RenLightManager()
{
    for (RenILight* pLight : registry_)
        pLight->manager(nullptr);
    registry_.clear();
    // The default set is destroyed after this body, when sets_ is already gone because it is
    // declared later. The null pointer keeps that set's destructor away from the vector.
    for (RenLightSet* pSet : sets_)
        pSet->pManager_ = nullptr;
    sets_.clear();
}

void RenLightManager::addLight(RenLight* pLight)
{
    if (!pLight)
        return;
    RenILight* pRecord = &pLight->record();
    registry_.push_back(pRecord);
    pRecord->manager(this);
    pRecord->index(pool_.allocate());
    pRecord->apply(pDevice_->d3dDevice());
    pRecord->enable(pDevice_->d3dDevice(), false);
}

void RenLightManager::removeLight(RenLight* pLight)
{
    if (!pLight)
        return;
    RenILight* pRecord = &pLight->record();
    if (pRecord->manager() != this)
        return;
    // Done while the record still has its index, since remove() disables the light on the device.
    // The pool must also get the index back before noIndex overwrites it.
    for (RenLightSet* pSet : sets_)
        if (pSet->contains(pRecord))
            pSet->remove(pRecord);
    invalidate();
    pool_.free(pRecord->index());
    pRecord->index(RenILight::noIndex);
    pRecord->manager(nullptr);
    registry_.remove(pRecord);
}

void RenLightManager::setAmbient(const RenColour& colour)
{
    ambient_ = colour;
    packedAmbient_ = colour.asD3DColour();
    // In flat mode the default set carries the flat colour, so the new ambient waits in
    // packedAmbient_ for endFlatLighting().
    if (!flatMode_)
        pDefaultSet_->setAmbient(packedAmbient_);
    invalidate();
}

void RenLightManager::disableLighting()
{
    if (lightingDisabled_ && !pDefaultSet_->isLightingOn())
        return;
    lightingDisabled_ = true;
    pDefaultSet_->setLightingOn(false);
    invalidate();
}

void RenLightManager::enableLighting()
{
    if (!lightingDisabled_ && pDefaultSet_->isLightingOn())
        return;
    lightingDisabled_ = false;
    // In flat mode the lights stay off; endFlatLighting() turns them on, as lightingDisabled_ is
    // now false.
    pDefaultSet_->setLightingOn(!flatMode_);
    invalidate();
}

// The set must not be null. Old lights go off before new ones come on, so a light held by both
// sets ends up following the new one. Passing the current set changes nothing, flat mode included.
void RenLightManager::makeCurrent(RenLightSet* pSet)
{
    if (pSet == pCurrentSet_)
        return;
    if (pCurrentSet_)
        pCurrentSet_->deactivate();
    pCurrentSet_ = pSet;
    flatMode_ = false;
    pSet->activate();
}

void RenLightManager::updateFlatColour()
{
    flatColour_ = ambient_;
    for (const RenILight* pLight : registry_)
        pLight->addToFlatColour(flatColour_);
    packedFlatColour_ = flatColour_.asD3DColour();
}

void RenLightManager::refreshForViewport()
{
    makeCurrent(pDefaultSet_.get());
    invalidate();
    // beginFlatLighting() uses the value computed here, so a light changed later does not alter
    // the flat colour before the next refresh.
    updateFlatColour();
    for (RenILight* pLight : registry_)
    {
        pLight->clearSwitched();
        pLight->beforeApply();
        pLight->apply(pDevice_->d3dDevice());
    }
}

void RenLightManager::beginFlatLighting()
{
    flatMode_ = true;
    pDefaultSet_->setAmbient(packedFlatColour_);
    pDefaultSet_->setLightingOn(false);
    invalidate();
}

// Rebuilds the normal state from lightingDisabled_ and packedAmbient_, which flat mode never
// overwrites, so changes made to them meanwhile take effect now.
void RenLightManager::endFlatLighting()
{
    flatMode_ = false;
    pDefaultSet_->setLightingOn(!lightingDisabled_);
    pDefaultSet_->setAmbient(packedAmbient_);
    invalidate();
}

void RenLightManager::ensureFlatLighting()
{
    if (!flatMode_)
        beginFlatLighting();
}

void RenLightManager::ensureLights()
{
    if (flatMode_)
        endFlatLighting();
}

void RenLightManager::lightSwitchedOn(RenILight* pLight)
{
    pDefaultSet_->add(pLight);
    invalidate();
}

void RenLightManager::lightSwitchedOff(RenILight* pLight)
{
    pDefaultSet_->remove(pLight);
    invalidate();
}

// Moves the material's colour into *pColour where one colour can carry it. 0 means it holds the
// diffuse colour and the material is now white; 1 means it holds the finished colour and the
// diffuse is now black; 2 means that neither was touched.
int RenLightManager::prelightMaterial(RenMaterial& material, std::uint32_t* pColour) const
{
    const RenColour diffuse = material.diffuse();
    const RenColour emissive = material.emissive();
    const float alpha = diffuse.alpha() * renAlphaFactor();
    // Without enabled lights the result is known here: flat 0.3, diffuse 0.5 and emissive 0.1 give
    // 0.3 * 0.5 + 0.1 = 0.25.
    if (pCurrentSet_ && pCurrentSet_->enabledCount() == 0)
    {
        RenColour c = flatColour_;
        c.r(c.r() * diffuse.r() + emissive.r());
        c.g(c.g() * diffuse.g() + emissive.g());
        c.b(c.b() * diffuse.b() + emissive.b());
        c.alpha(std::clamp(c.alpha() * diffuse.alpha() + emissive.alpha(), 0.0f, 1.0f));
        *pColour = c.asD3DColourWithAlpha(alpha);
        material.makeUniqueUnshared();
        material.setDiffuse(RenColour(0, 0, 0, alpha));
        material.setEmissive(RenColour::black());
        return 1;
    }
    // A material with both diffuse and emissive black also ends here, with 0, and not in the
    // branch below.
    if (emissive.r() == 0 && emissive.g() == 0 && emissive.b() == 0)
    {
        *pColour = diffuse.asD3DColourWithAlpha(alpha);
        material.makeUniqueUnshared();
        material.setDiffuse(RenColour(1, 1, 1, alpha));
        material.setEmissive(RenColour::black());
        return 0;
    }
    if (material.isDiffuseBlack())
    {
        *pColour = emissive.asD3DColourWithAlpha(alpha);
        material.makeUniqueUnshared();
        material.setDiffuse(RenColour(0, 0, 0, alpha));
        material.setEmissive(RenColour::black());
        return 1;
    }
    // Diffuse and emissive both count, and one colour cannot hold the two.
    return 2;
}

std::ostream& operator<<(std::ostream& out, const RenLightManager& manager)
{
    return out << "RenLightManager: ambient " << manager.ambient_ << ", lighting "
               << (manager.lightingDisabled_ ? "disabled" : "enabled") << ", max lights " << manager.maxLights_
               << ", lights " << manager.registry_.size() << ", " << manager.pool_;
}
