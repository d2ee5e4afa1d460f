// databaseseeds <folder>: writes the seeds of the game data base harness into the folder, each
// behind the byte that chooses its reader: the demo's "data/db.dat", a copy with the faults the
// reader stops at, and the demo's data base as its cache.

#include "game/screens/core/database.hpp"

#include "system/metafile.hpp"
#include "system/pathname.hpp"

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
        std::cerr << "usage: databaseseeds <folder>" << std::endl;
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::absolute(argv[1]);
    std::filesystem::create_directories(folder);
    fuzzsupport::workDir();
    fuzzsupport::copyDemoFolder("data");
    fuzzsupport::copyDemoFolder("models/planets");
    SysMetaFile::setUseMetaFile(false);

    std::ifstream in("data/db.dat", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    std::ofstream(folder / "demo-db.dat", std::ios::binary) << '\0' << text.str();

    std::ofstream(folder / "broken-db.dat", std::ios::binary)
        << '\0'
        << "bogus line\nskirmish\n{\nscenario Greenvale_X\n{\nplanet models/planets/greenvale/greenvale.psf\n"
           "scn_file\n{\napprentice a.scn\nwizard w.scn\n}\nconditions a.act b.act\ncd_tracks 1 2\n"
           "preview_textures_vram_share 101\n}\n}\n"
           "campaigns\n{\ndata/none.dat\ndata/campaign.dat\n}\ncampaigns\ndata/campaign.dat\n";

    const VLGuiDataBase dataBase(SysPathName("data/db.dat"));
    std::ostringstream cache(std::ios::binary);
    {
        PerOstream out(cache);
        out << dataBase;
    }
    std::ofstream(folder / "demo-db.bin", std::ios::binary) << '\1' << cache.str();
    return text.str().empty() || dataBase.multiplayerScenarioCount() == 0 ? 1 : 0;
}
