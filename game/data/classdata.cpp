/*
 * Builds the class data objects with their value parts in place from the constructor on, so the
 * accessors need no null test.
 */
#include "game/data/classdata.hpp"

void VLPhysMobileObjectDataImpl::setFlier(bool flier)
{
    // Turning it on twice keeps the existing flight data and its values; turning it off and on
    // again starts from the defaults.
    if (!flier)
        pFlightData.reset();
    else if (pFlightData == nullptr)
        pFlightData = std::make_unique<NavFlightData>();
}

VLPhysMobileObjectData::VLPhysMobileObjectData(const string& name)
    : VLPhysObjectData(name), pMobile_(std::make_unique<VLPhysMobileObjectDataImpl>())
{
}

VLPhysMobileObjectData::~VLPhysMobileObjectData() = default;

VLPhysWizardObjectData::VLPhysWizardObjectData(const string& name) : VLPhysMobileObjectData(name)
{
}

VLPhysWizardObjectData::~VLPhysWizardObjectData() = default;

VLPhysImmobileObjectData::VLPhysImmobileObjectData(const string& name)
    : VLPhysObjectData(name), pImmobile_(std::make_unique<VLPhysImmobileObjectDataImpl>(name))
{
}

VLPhysImmobileObjectData::~VLPhysImmobileObjectData() = default;
