// savedgamesseeds <folder>: writes the seeds of the saved-game harness into the folder, each behind
// the byte that chooses its file: the indexes and save files of a store that took a retry point,
// two saves and a quick save. The save numbers in the indexes become 12345, the good save that the
// harness puts beside them; the save files' own numbers become 23456, the file the harness writes.

#include "game/screens/core/campaign.hpp"
#include "game/screens/frontend/savedgamefiles.hpp"
#include "game/screens/frontend/savedgamestore.hpp"

#include "testsupport/fuzzsupport.hpp"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace
{
std::string readAll(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Every stored save path in the bytes renumbered (either separator).
std::string renumbered(std::string bytes, const char* number)
{
    for (const char* folder : {"savedgames/sav", "savedgames\\sav"})
        for (std::size_t at = bytes.find(folder); at != std::string::npos; at = bytes.find(folder, at + 1))
            if (at + 19 <= bytes.size())
                bytes.replace(at + 14, 5, number);
    return bytes;
}

void writeSeed(const std::filesystem::path& file, char choice, const std::string& bytes)
{
    std::ofstream(file, std::ios::binary) << choice << bytes;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: savedgamesseeds <folder>" << std::endl;
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::absolute(argv[1]);
    std::filesystem::create_directories(folder);
    fuzzsupport::workDir();

    VLGuiSavedGameStore& store = VLGuiSavedGameStore::instance();
    VLGuiCampaign campaign;
    bool written = store.saveRetryPoint(campaign);
    written = store.newSave(campaign, "First") && written;
    written = store.newSave(campaign, "Second save") && written;
    written = store.quickSave(campaign) && written;
    const std::filesystem::path saves = VLGuiSavedGameFiles::folder();
    writeSeed(folder / "saves-index", '\0', renumbered(readAll(saves / "descrips.bin"), "12345"));
    writeSeed(folder / "retry-index", '\1', renumbered(readAll(saves / "retrys.bin"), "12345"));
    writeSeed(folder / "quick-save-index", '\2', renumbered(readAll(saves / "kwikdesc.bin"), "12345"));
    writeSeed(folder / "save", '\3', renumbered(readAll(VLGuiSavedGameFiles::fileOf(campaign.saveDescriptor().path())), "23456"));
    writeSeed(folder / "retry-save", '\3',
              renumbered(readAll(VLGuiSavedGameFiles::fileOf(campaign.retryDescriptor().path())), "23456"));
    return written ? 0 : 1;
}
