/*
 * Plain public state with defaults for a fresh record; the constructor only prepares the three
 * race vectors, and nothing here checks that their lengths agree.
 */
#pragma once
// The recorded state of VLGuiPersistence.

#include "containers/string.hpp"
#include "containers/vector.hpp"
#include "system/pathname.hpp"

#include <array>
#include <cstdint>

class VLGuiIngame;

class VLGuiPersistenceImpl
{
public:
    SysPathName planetPath;
    SysPathName environmentPath;
    SysPathName scenarioPath;
    std::int32_t placesOfPower = 0;
    bool reservedFlag = false;
    std::int32_t gameType = 0;
    ctl_vector<string> raceWizardClasses;
    ctl_vector<std::int32_t> raceLives;
    ctl_vector<bool> raceWizardDied;
    std::uint8_t randomSeed = 0;
    // The braces zero the words; without them a new object would hold indeterminate values.
    std::array<std::uint32_t, 16> settingsWords{};
    std::array<double, 2> timeValues{};
    ctl_vector<SysPathName> modelSetFiles;
    bool restorable = false;
    // A raw pointer that this class never deletes.
    VLGuiIngame* pIngame = nullptr;

    VLGuiPersistenceImpl()
    {
        raceWizardClasses.setPendingReserve(8);
        raceLives.setPendingReserve(4);
        raceWizardDied.setPendingReserve(4);
    }
};
