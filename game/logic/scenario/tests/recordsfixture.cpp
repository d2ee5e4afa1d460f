/*
 * Prepares what the record tests read: a patched copy of the demo data on disk and the scoring
 * option in the registry. The one-argument set-up hands a single pattern to the general one, which
 * copies the folder afresh, patches one file's text in memory and writes it back. A small
 * formatter turns bytes into text for comparison.
 */
#include "game/logic/scenario/tests/recordsfixture.hpp"

#include "game/logic/actors/scoringoption.hpp"

#include "system/metafile.hpp"
#include "system/registry.hpp"
#include "testsupport/testfolder.hpp"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>

namespace scntest
{
void useDemoData(int wizardKillBonus)
{
    useDemoDataWith({{"bonus_for_killing_a_wizard [0-9]+", "bonus_for_killing_a_wizard " + std::to_string(wizardKillBonus)}});
}

void useDemoDataWith(const std::vector<std::pair<std::string, std::string>>& replacements)
{
    SysMetaFile::setUseMetaFile(false);
    std::filesystem::copy(testsupport::demoDir() / "data", "data", std::filesystem::copy_options::recursive |
                                                                        std::filesystem::copy_options::overwrite_existing);
    std::ifstream in("data/parmdata.dat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    for (const auto& [pattern, replacement] : replacements)
    {
        const std::string changed = std::regex_replace(text, std::regex(pattern), replacement);
        // This also fails when the replacement equals what it replaces, so the shipped bonus must
        // differ from the one asked for. The return leaves the copied file unpatched.
        ASSERT_NE(changed, text) << pattern;
        text = changed;
    }
    std::ofstream("data/parmdata.dat", std::ios::trunc) << text;
}

void setScoringOption(std::uint32_t value)
{
    SysRegistry::instance().setIntegerValue("options", "scoring system", value, SysRegistry::CURRENT_USER);
    reloadScoringSystemOption();
}

std::string hex(const Bytes& bytes, std::size_t from, std::size_t count)
{
    std::string text;
    char piece[4];
    // Comparing i - from with count avoids from + count, which would wrap for from 2 and the
    // default npos.
    for (std::size_t i = from; i < bytes.size() && i - from < count; ++i)
    {
        std::snprintf(piece, sizeof piece, "%02x ", bytes[i]);
        text += piece;
    }
    if (!text.empty())
        text.pop_back();
    return text;
}
} // namespace scntest
