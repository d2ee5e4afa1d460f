// campaignseeds <folder>: writes the seeds of the campaign harness's corpus into the folder, each
// behind the byte that chooses its reader: the demo campaign file, and its campaign map saved.

#include "game/logic/campaign/tests/campaignfile.hpp"

#include "system/metafile.hpp"
#include "testsupport/fuzzsupport.hpp"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: campaignseeds <folder>" << std::endl;
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::absolute(argv[1]);
    std::filesystem::create_directories(folder);
    fuzzsupport::workDir();
    fuzzsupport::copyDemoFolder("data");
    fuzzsupport::copyDemoFolder("models/planets/greenvale");
    fuzzsupport::copyDemoFolder("models/greenvale.mesh_set_low.bin");
    SysMetaFile::setUseMetaFile(false);

    std::ifstream in(fuzzsupport::demoDir() / "data/campaign.dat", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::ofstream(folder / "demo-campaign", std::ios::binary) << '\0' << text.str();

    const camptest::CampaignFile file = camptest::readCampaignText(text.str());
    std::ofstream(folder / "demo-record", std::ios::binary)
        << '\1' << camptest::savedRecord(file.world.get(), file.state.get());
    return file.world && file.state ? 0 : 1;
}
