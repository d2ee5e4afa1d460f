// Fuzz harness of the game data base's readers, in a game root holding the demo's data and planet.
// The first byte chooses the reader: 0, the rest is a text file of the format of "data/db.dat",
// read into a data base of its own, which is then written as a cache and read back, and must
// come back the same; 1, the rest is the cache file "db.bin" of the user's cache folder, which the
// game's construction reads (or, when it does not read, the demo's "data/db.dat"). Everything read
// is looked at through the data base's and the scenarios' accessors.
// (A text with a zero byte need not come back the same: a text read back ends before its first.)

#include "game/screens/core/database.hpp"
#include "game/screens/core/impl/databaseimpl.hpp"
#include "game/screens/core/scenariodata.hpp"

#include "base/usererror.hpp"
#include "render/texmanager.hpp"
#include "system/metafile.hpp"
#include "system/pathname.hpp"

#include "testsupport/fuzzsupport.hpp"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace
{
void describe(std::ostream& out, const char* kind, const VLGuiScenarioData& scenario)
{
    out << kind << " " << scenario.name() << " " << scenario.planetFile() << " " << scenario.environmentFile();
    for (std::size_t i = 0; i < scenario.scnFileCount(); ++i)
        out << " " << scenario.scnFile(i);
    for (std::size_t i = 0; i < scenario.conditionsFileCount(); ++i)
        out << " " << scenario.conditionsFile(i);
    out << " " << scenario.displayStringId() << " " << scenario.descriptionStringId() << " "
        << scenario.buttonPreviewTexture() << " " << scenario.previewGroupName() << " "
        << scenario.previewTexturesVramShare() << "\n";
}

// What the screens can ask of the data base.
std::string summaryOf(const VLGuiDataBase& dataBase)
{
    std::ostringstream out;
    for (std::size_t i = 0; i < dataBase.multiplayerScenarioCount(); ++i)
        describe(out, "multiplayer", dataBase.multiplayerScenario(i));
    for (std::size_t i = 0; i < dataBase.singlePlayerScenarioCount(); ++i)
        describe(out, "singleplayer", dataBase.singlePlayerScenario(i));
    for (std::size_t i = 0; i < dataBase.skirmishScenarioCount(); ++i)
        describe(out, "skirmish", dataBase.skirmishScenario(i));
    for (const auto& entry : dataBase.impl().nameIndex())
    {
        if (!dataBase.findSinglePlayerScenario(entry.first.view()))
            __builtin_trap();
        describe(out, "named", dataBase.singlePlayerScenario(entry.first.view()));
    }
    for (std::size_t i = 0; i < dataBase.campaignDefinitionCount(); ++i)
        out << "campaign " << dataBase.campaignDefinition(i) << "\n";
    out << dataBase.impl().previewCounter() << "\n";
    return out.str();
}

void readTextFile(const std::uint8_t* pData, std::size_t size)
{
    // A text read back ends before a zero byte: only texts without one come back whole.
    const bool comesBackWhole = std::find(pData, pData + size, 0) == pData + size;
    const VLGuiDataBase dataBase(SysPathName(fuzzsupport::writeInput("data/fuzz.dat", pData, size)));
    const std::string summary = summaryOf(dataBase);
    std::stringstream cache(std::ios::in | std::ios::out | std::ios::binary);
    {
        PerOstream out(cache);
        out << dataBase;
        if (out.failed())
            __builtin_trap();
    }
    PerIstream in(cache);
    VLGuiDataBase readBack{PerConstructor{}};
    in >> readBack;
    if (in.failed() || !readBack.impl().isComplete() || (comesBackWhole && summaryOf(readBack) != summary))
        __builtin_trap();
}

void readCache(const std::uint8_t* pData, std::size_t size)
{
    std::ofstream(VLGuiDataBase::cacheFile(), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(pData), static_cast<std::streamsize>(size));
    const VLGuiDataBase dataBase;
    summaryOf(dataBase);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    static const bool ready = [] {
        fuzzsupport::workDir();
        fuzzsupport::copyDemoFolder("data");
        fuzzsupport::copyDemoFolder("models/planets");
        SysMetaFile::setUseMetaFile(false);
        // The readers' messages and the user-error log are not wanted here.
        std::cerr.rdbuf(nullptr);
        static std::ostream discard(nullptr);
        BaseUserError::instance().setStream(&discard);
        return true;
    }();
    (void)ready;
    if (size == 0)
        return 0;
    if (pData[0] % 2 == 0)
        readTextFile(pData + 1, size - 1);
    else
        readCache(pData + 1, size - 1);
    // Each data base defines preview sets of its own.
    RenTexManager::instance().deleteTextureSetManager();
    return 0;
}
