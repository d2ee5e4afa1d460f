#pragma once
// What the spell book's tests share (the talismans, banks, ingredients and shelf here, the
// portmanteau in the spells tests): the demo data copied into the test's folder with the packed
// archive off, lines of its general data replaced where a test needs other values, and a spell
// made from the text of its entry.

#include "game/data/spelldata.hpp"

#include "system/metafile.hpp"
#include "system/pathname.hpp"
#include "testsupport/testfolder.hpp"
#include "utility/linetokeniser.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace sbtest
{
// Each pair: a pattern of whole lines of "data/parmdata.dat" and the line that replaces them.
inline void useDemoData(const std::vector<std::pair<std::string, std::string>>& generalLines = {})
{
    SysMetaFile::setUseMetaFile(false);
    std::filesystem::copy(testsupport::demoDir() / "data", "data",
                          std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    if (generalLines.empty())
        return;
    std::string text = testsupport::readFile("data/parmdata.dat");
    for (const auto& [pattern, line] : generalLines)
    {
        const std::regex whole("\n" + pattern + "\n");
        ASSERT_TRUE(std::regex_search(text, whole)) << pattern;
        text = std::regex_replace(text, whole, "\n" + line + "\n");
    }
    testsupport::writeFile("data/parmdata.dat", text);
}

// A spell of the given alignment word and cost, read from the text of its entry.
inline std::unique_ptr<VLPhysSpellData> spellOf(const std::string& alignment, int cost)
{
    std::istringstream text("spell\n{\nName test_spell\nAlignment " + alignment + "\nCost " + std::to_string(cost) +
                            "\n}\n");
    UtlLineTokeniser tokeniser(text, SysPathName("test.dat"), UtlLineTokeniser::CONVERT_TO_LOWER_CASE);
    return std::make_unique<VLPhysSpellData>(tokeniser);
}

class SpellBookTest : public testing::Test
{
protected:
    void SetUp() override { useDemoData(); }
};
} // namespace sbtest
