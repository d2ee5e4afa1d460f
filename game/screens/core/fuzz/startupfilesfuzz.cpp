// Fuzz harness of the game GUI manager's start-up readers, called as the start-up calls them. The
// first byte chooses the reader: 0, the rest is the load-step timings file in the cache folder;
// 1, it is the saved form of the global variables, stored in the settings as hexadecimal text;
// 2, it is the settings' text itself. Whatever was read is saved and read again.

#include "game/screens/core/guimanager.hpp"

#include "base/tasks/progresstaskrepository.hpp"
#include "base/usererror.hpp"
#include "system/metafile.hpp"
#include "system/registry.hpp"

#include "platform/system/userfolders.hpp"
#include "testsupport/fuzzsupport.hpp"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

namespace
{
std::string hexText(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string text;
    for (const char c : bytes)
    {
        text += digits[static_cast<unsigned char>(c) >> 4];
        text += digits[static_cast<unsigned char>(c) & 0xF];
    }
    return text;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    static const bool ready = [] {
        fuzzsupport::workDir();
        SysMetaFile::setUseMetaFile(false);
        SysRegistry::instance().setCompanyName("Orvane");
        SysRegistry::instance().setProductName("Velmora 2");
        // The readers' messages and the user-error log are not wanted here.
        std::cerr.rdbuf(nullptr);
        static std::ostream discard(nullptr);
        BaseUserError::instance().setStream(&discard);
        return true;
    }();
    (void)ready;
    if (size == 0)
        return 0;
    const std::string rest(reinterpret_cast<const char*>(pData) + 1, size - 1);
    VLGuiManager& manager = VLGuiManager::instance();
    switch (pData[0] % 3)
    {
    case 0:
    {
        const std::filesystem::path path = platform::system::cacheFolder() / "PData" / "ProgressData.ppd";
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary | std::ios::trunc) << rest;
        manager.readProgressData();
        manager.writeProgressData();
        manager.readProgressData();
        (void)manager.progressData().sequenceCount();
        break;
    }
    default:
    {
        const std::string text = pData[0] % 3 == 1 ? hexText(rest) : rest;
        SysRegistry::instance().setStringValue("global variables", "variables", text, SysRegistry::CURRENT_USER);
        manager.loadGlobalVariables();
        manager.saveGlobalVariables();
        manager.loadGlobalVariables();
        break;
    }
    }
    return 0;
}
