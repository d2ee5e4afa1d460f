// Fuzz harness of the saved-game store's readers, called as the game calls them. The first byte
// chooses the file that the rest becomes, in a "savedgames" folder that also holds one good save
// ("sav12345.cpn"): 0, the saves index; 1, the retry index; 2, the quick-save index; 3, a save file
// ("sav23456.cpn"), with no index, so that the store's rebuild reads its header, and then loaded.
// A store is built over the folder each time.

#include "game/screens/core/campaign.hpp"
#include "game/screens/frontend/savedgamefiles.hpp"
#include "game/screens/frontend/savedgamestore.hpp"

#include "base/usererror.hpp"

#include "testsupport/fuzzsupport.hpp"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace
{
const char* const inputFiles[] = {"descrips.bin", "retrys.bin", "kwikdesc.bin", "sav23456.cpn"};

// The bytes of one good save, written once by the store itself.
const std::string& goodSave()
{
    static const std::string bytes = [] {
        VLGuiSavedGameStore store;
        VLGuiCampaign campaign;
        VLGuiCampaignDescriptor descriptor;
        descriptor.setName("good");
        store.writeSave(campaign, descriptor);
        std::ifstream in(VLGuiSavedGameFiles::fileOf(descriptor.path()), std::ios::binary);
        std::ostringstream read;
        read << in.rdbuf();
        return read.str();
    }();
    return bytes;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    static const bool ready = [] {
        fuzzsupport::workDir();
        std::cerr.rdbuf(nullptr);
        static std::ostream discard(nullptr);
        BaseUserError::instance().setStream(&discard);
        return true;
    }();
    (void)ready;
    if (size == 0)
        return 0;
    const std::filesystem::path folder = VLGuiSavedGameFiles::folder();
    const std::string good = goodSave();
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    std::filesystem::create_directories(folder, error);
    std::ofstream(folder / "sav12345.cpn", std::ios::binary) << good;
    const unsigned choice = pData[0] % 4;
    std::ofstream(folder / inputFiles[choice], std::ios::binary)
        .write(reinterpret_cast<const char*>(pData) + 1, static_cast<std::streamsize>(size - 1));
    VLGuiSavedGameStore store;
    if (choice == 3)
    {
        for (const auto& entry : store.savedGames())
            (void)store.loadSave(*entry.second);
        for (const auto& entry : store.retrySaves())
            (void)store.loadSave(*entry.second);
    }
    return 0;
}
