#pragma once
// The device's lighting: Direct3D light indices, the registry of lights, the light sets that
// decide which lights are enabled on the device, the ambient colour, the per-viewport lighting
// switch, the flat lighting mode and the light limit (stored, reported, not enforced).

#include "containers/list.hpp"
#include "containers/pvector.hpp"
#include "render/colour.hpp"
#include "render/impl/snapshotmanager.hpp"
#include "render/lightindexpool.hpp"

#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

class RenIDevice;
class RenILight;
class RenLight;
class RenLightManager;
class RenMaterial;

// One state of which lights are enabled. Does not own its lights.
class RenLightSet : public RenIAbstractHolder
{
public:
    explicit RenLightSet(RenLightManager* pManager);
    RenLightSet(const RenLightSet& other);
    RenLightSet& operator=(const RenLightSet&) = delete;
    ~RenLightSet() override;

    void apply(RenIDevice& device) override;
    bool equals(const RenIAbstractHolder& other) const override;
    RenIAbstractHolder* clone() const override;
    void print(std::ostream& out) const override;

    void setAmbient(std::uint32_t packed);
    void enableLights(bool on);
    void setLightingOn(bool on);
    bool isLightingOn() const { return lightingOn_; }
    void activate();
    void deactivate();
    void add(RenILight* pLight);
    void remove(RenILight* pLight);
    bool contains(const RenILight* pLight) const;
    std::size_t enabledCount() const { return enabledCount_; }

private:
    friend class RenLightManager;
    void updateEnabledCount();

    RenLightManager* pManager_;
    ctl_pvector<RenILight> lights_;
    std::uint32_t packedAmbient_;
    bool lightingOn_ = true;
    std::size_t enabledCount_ = 0;
};

class RenLightManager : public RenISnapshotManager
{
public:
    RenLightManager(RenIDevice* pDevice, std::uint32_t maxLights);
    ~RenLightManager() override;

    void addLight(RenLight* pLight);
    // A light still switched on leaves every light set first, so none keeps it.
    void removeLight(RenLight* pLight);

    void setAmbient(const RenColour& colour);
    const RenColour& ambient() const { return ambient_; }
    void disableLighting();
    void enableLighting();
    bool isLightingEnabled() const { return !lightingDisabled_; }
    std::uint32_t maxLights() const { return maxLights_; }
    void setMaxLights(std::uint32_t n) { maxLights_ = n; }

    void makeCurrent(RenLightSet* pSet);
    // At each viewport start: the default set, the flat colour, every light's SetLight again.
    void refreshForViewport();
    void applyForViewport() { refreshForViewport(); }

    void beginFlatLighting();
    void endFlatLighting();
    void ensureFlatLighting();
    void ensureLights();
    bool isFlatMode() const { return flatMode_; }
    const RenColour& flatColour() const { return flatColour_; }

    void lightSwitchedOn(RenILight* pLight);
    void lightSwitchedOff(RenILight* pLight);

    // Prepares a material for the batcher: 0, 1 or 2 (see the batcher).
    int prelightMaterial(RenMaterial& material, std::uint32_t* pColour) const;

    RenLightSet* currentSet() const { return pCurrentSet_; }
    RenLightSet& defaultSet() const { return *pDefaultSet_; }
    bool hasCurrentSet() const { return pCurrentSet_ != nullptr; }
    void restoreDefaultLights() { makeCurrent(pDefaultSet_.get()); }
    RenIDevice* device() const { return pDevice_; }

    bool isValid() const override { return hasCurrentSet(); }
    RenIAbstractHolder* liveSnapshot() override { return pCurrentSet_; }
    void resetHook() override { restoreDefaultLights(); }
    const char* name() const override { return "Lighting"; }

    friend std::ostream& operator<<(std::ostream& out, const RenLightManager& manager);

private:
    friend class RenLightSet;
    void updateFlatColour();

    RenLightIndexPool pool_;
    ctl_list<RenILight*> registry_;
    RenColour ambient_ = RenColour(0.3f, 0.3f, 0.3f, 1.0f);
    RenColour flatColour_;
    std::uint32_t packedFlatColour_ = 0;
    std::uint32_t packedAmbient_;
    bool flatMode_ = false;
    bool lightingDisabled_ = false;
    std::unique_ptr<RenLightSet> pDefaultSet_;
    RenLightSet* pCurrentSet_ = nullptr;
    std::uint32_t maxLights_;
    // Every set alive, so that a removed light leaves them all.
    std::vector<RenLightSet*> sets_;
};
