// The wizards' "_available" global variables that the preload makes from the general data's wizard
// names: the first eight available, an existing variable left as it is, the registry switch making
// them all available. Each case reads its own parameter data, in a process of its own.

#include "game/screens/core/globalpreload.hpp"
#include "game/screens/core/guimanager.hpp"
#include "game/screens/core/tests/screenapp.hpp"

#include "simulation/metavariable.hpp"
#include "simulation/variableholder.hpp"
#include "system/metafile.hpp"
#include "system/registry.hpp"

#include "testsupport/child.hpp"
#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>

namespace
{
// One run of the preload: the data and settings it starts from, and the variables to check after
// it. Variables that expected does not list are not checked.
struct WizardCase
{
    const char* what;
    int wizardNames; // 2: the demo's parameter data
    bool lawSetToZeroBefore;
    bool allAvailableSwitch;
    std::map<std::string, int> expected;
};

// The last two rows differ only in the switch, so together they show its effect: wizard_law goes
// from a kept 0 to 1, and the ninth and tenth wizards become available.
const WizardCase wizardCases[] = {
    {"the demo's two wizards", 2, false, false, {{"wizard_law_available", 1}, {"wizard_chaos_available", 1}}},
    {"ten wizards: the ninth and tenth unavailable; one set to 0 before stays 0",
     10,
     true,
     false,
     {{"wizard_law_available", 0},
      {"wizard_chaos_available", 1},
      {"wizard_8_available", 1},
      {"wizard_9_available", 0},
      {"wizard_10_available", 0}}},
    {"ten wizards with the switch: all available",
     10,
     true,
     true,
     {{"wizard_law_available", 1}, {"wizard_8_available", 1}, {"wizard_9_available", 1}, {"wizard_10_available", 1}}},
};

// The demo's parameter data with wizards 3 to n after its two.
void writeParameterDataWithWizards(int n)
{
    std::string data = testsupport::readFile("data/parmdata.dat");
    const std::string chaos = "wizard_chaos models/wizard_chaos.lod models/wizard_chaos.cdf\n";
    // The new lines go straight after the second wizard's, so the number in a name is also its
    // place in the list: wizard_8 is the eighth and last of the first eight, wizard_9 the ninth.
    const std::size_t at = data.find(chaos);
    // An ASSERT returns from the function it stands in, which is why this one must return void.
    ASSERT_NE(at, std::string::npos);
    std::string more;
    // For n = 10 this makes eight lines, wizard_3 to wizard_10, all using the law wizard's model
    // files.
    for (int i = 3; i <= n; ++i)
        more += "wizard_" + std::to_string(i) + " models/wizard_law.lod models/wizard_law.cdf\n";
    data.insert(at + chaos.size(), more);
    testsupport::writeFile("data/parmdata.dat", data);
    SysMetaFile::setUseMetaFile(false);
}
} // namespace

TEST(VLGuiWizardAvailability, TheFirstEightWizardsAreAvailableAndAVariableThatExistsIsLeftAlone)
{
    // The same test body serves both sides. The parent starts itself once for each row and passes
    // the row's index in the environment; the child skips this block and runs that one case.
    if (!testsupport::inTestChild())
    {
        for (std::size_t i = 0; i < std::size(wizardCases); ++i)
        {
            setenv("VL2_WIZARD_CASE", std::to_string(i).c_str(), 1);
            EXPECT_TRUE(testsupport::passesInChild("VLGuiWizardAvailability.*")) << wizardCases[i].what;
        }
        unsetenv("VL2_WIZARD_CASE");
        return;
    }
    // The child depends on the index that the parent has set.
    const WizardCase& c = wizardCases[std::atoi(std::getenv("VL2_WIZARD_CASE"))];
    screentest::useDemoGameRoot();
    if (c.wizardNames > 2)
        writeParameterDataWithWizards(c.wizardNames);
    // Written as 0 too, so that a case does not depend on what the registry held before.
    SysRegistry::instance().setIntegerValue("in game options", "set all wizards to available",
                                            c.allAvailableSwitch ? 1 : 0, SysRegistry::CURRENT_USER);
    SimVariableHolder& variables = VLGuiManager::instance().globalVariables();
    // Must come before the variables are made, or there would be no existing one to leave alone.
    if (c.lawSetToZeroBefore)
        variables.add(new SimMetaVariable("wizard_law_available", 0));

    makeWizardAvailabilityVariables();
    for (const auto& [name, value] : c.expected)
    {
        const SimMetaVariable* pVariable = variables.variable(string(name));
        ASSERT_NE(pVariable, nullptr) << name;
        EXPECT_EQ(pVariable->value(), value) << name;
    }
    // No row has more than ten wizards, so there must be no eleventh variable.
    EXPECT_EQ(variables.variable("wizard_11_available"), nullptr);
}
