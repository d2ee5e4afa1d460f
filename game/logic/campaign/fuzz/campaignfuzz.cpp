// Fuzz harness of the campaign map's readers. The first byte chooses: even, the rest is a
// campaign file read through its top level as the campaign reads it (in the demo's game root, so
// greenvale's files exist); odd, it is the campaign record's share of a saved campaign, the world
// of realms and the campaign state. Whatever was read must print, and save and read again to the
// same bytes and print.

#include "game/logic/campaign/tests/campaignfile.hpp"

#include "base/usererror.hpp"
#include "system/metafile.hpp"
#include "testsupport/fuzzsupport.hpp"

#include <iostream>
#include <sstream>
#include <string>

namespace
{
std::string printOf(const camptest::CampaignFile& file)
{
    std::ostringstream out;
    if (file.world)
        out << *file.world;
    if (file.state)
        out << *file.state;
    return out.str();
}

void roundTrip(const camptest::CampaignFile& file)
{
    const std::string bytes = camptest::savedRecord(file.world.get(), file.state.get());
    camptest::CampaignFile again;
    if (!camptest::loadRecord(bytes, &again).empty() || printOf(again) != printOf(file) ||
        camptest::savedRecord(again.world.get(), again.state.get()) != bytes)
        __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    static const bool ready = [] {
        fuzzsupport::workDir();
        fuzzsupport::copyDemoFolder("data");
        fuzzsupport::copyDemoFolder("models/planets/greenvale");
        fuzzsupport::copyDemoFolder("models/greenvale.mesh_set_low.bin");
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
    const std::string rest(reinterpret_cast<const char*>(pData) + 1, size - 1);
    camptest::CampaignFile file;
    if (pData[0] % 2 == 0)
    {
        file = camptest::readCampaignText(rest);
        // A saved text reads back up to its first zero byte: such a file's names do not survive.
        if (rest.find('\0') != std::string::npos)
            return 0;
    }
    else if (!camptest::loadRecord(rest, &file).empty())
        return 0;
    roundTrip(file);
    return 0;
}
