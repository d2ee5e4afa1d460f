// startupfilesseeds <folder>: writes the seeds of the start-up files harness into the folder, each
// behind the byte that chooses its reader: the demo's load-step timings, and the saved form of
// two global variables, as bytes and as the settings' text.

#include "game/screens/core/guimanager.hpp"

#include "simulation/metavariable.hpp"
#include "simulation/variableholder.hpp"
#include "system/registry.hpp"

#include "testsupport/fuzzsupport.hpp"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: startupfilesseeds <folder>" << std::endl;
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::absolute(argv[1]);
    std::filesystem::create_directories(folder);
    fuzzsupport::workDir();

    std::ifstream in(fuzzsupport::demoDir() / "PData" / "ProgressData.ppd", std::ios::binary);
    std::ostringstream timings;
    timings << in.rdbuf();
    std::ofstream(folder / "demo-timings", std::ios::binary) << '\0' << timings.str();

    SysRegistry::instance().setCompanyName("Orvane");
    SysRegistry::instance().setProductName("Velmora 2");
    VLGuiManager& manager = VLGuiManager::instance();
    manager.globalVariables().add(new SimMetaVariable("wizard_law_available", 1));
    manager.globalVariables().add(new SimMetaVariable("wizard_chaos_available", 0));
    manager.saveGlobalVariables();
    const std::string text =
        SysRegistry::instance().queryStringValue("global variables", "variables", SysRegistry::CURRENT_USER).c_str();
    std::string bytes;
    for (std::size_t i = 0; i + 1 < text.size(); i += 2)
        bytes += static_cast<char>(std::stoi(text.substr(i, 2), nullptr, 16));
    std::ofstream(folder / "two-variables", std::ios::binary) << '\1' << bytes;
    std::ofstream(folder / "two-variables-text", std::ios::binary) << '\2' << text;
    return timings.str().empty() || text.empty() ? 1 : 0;
}
