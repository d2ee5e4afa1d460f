// The navigation tuning file as the scenario reads it into a new space, with the demo attribute
// names "water" and "interior" known.

#include "navigation/fuzz/fuzzspace.hpp"

#include "navigation/manager.hpp"
#include "navigation/navigationconfig.hpp"

#include "system/pathname.hpp"
#include "testsupport/fuzzsupport.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    fuzzPrepareSpaces();
    const std::string name = fuzzsupport::writeInput("navigation.dat", pData, size);
    NavManager space(new FuzzFlatTerrain, new FuzzRaces, 10.0f, false);
    readNavigationConfig(SysPathName(name), space);
    return 0;
}
