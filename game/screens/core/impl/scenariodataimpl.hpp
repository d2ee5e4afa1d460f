#pragma once
// VLGuiScenarioDataImpl: the fields of one scenario, persistent under "VLGuiScenarioDataImpl" in
// the order name, planet, environment, SCN files, conditions files, display string id,
// description string id, button preview texture, preview group name, preview share.

#include "containers/string.hpp"
#include "containers/vector.hpp"
#include "persistence/persistence.hpp"
#include "system/pathname.hpp"

#include <cstdint>
#include <iosfwd>

class VLGuiScenarioDataImpl
{
public:
    VLGuiScenarioDataImpl() = default;
    explicit VLGuiScenarioDataImpl(PerConstructor) {}
    VLGuiScenarioDataImpl(const VLGuiScenarioDataImpl&) = delete;
    VLGuiScenarioDataImpl& operator=(const VLGuiScenarioDataImpl&) = delete;

    string name;
    SysPathName planetFile;
    SysPathName environmentFile;
    ctl_vector<SysPathName> scnFiles;
    ctl_vector<SysPathName> conditionsFiles;
    std::uint32_t displayStringId = 0;
    std::uint32_t descriptionStringId = 0;
    string buttonPreviewTexture;
    string previewGroupName;
    double previewGroupVramFraction = 0.0;

    static const char* perClassName() { return "VLGuiScenarioDataImpl"; }
    friend void perWrite(PerOstream& out, const VLGuiScenarioDataImpl& impl);
    friend void perRead(PerIstream& in, VLGuiScenarioDataImpl& impl);

    friend std::ostream& operator<<(std::ostream& out, const VLGuiScenarioDataImpl& impl);
};
