/*
 * Runs a generator script into a scratch folder and compares what it wrote, byte for byte, with
 * the demo folder.
 */
#include "game/screens/core/tests/generatedcontent.hpp"

#include "testsupport/testfolder.hpp"
#include "testsupport/tool.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace screentest
{
void expectGeneratorReproducesCommittedFiles(const std::string& script, int minimumFiles)
{
    namespace fs = std::filesystem;
    const fs::path made = testsupport::workDir() / "made";
    ASSERT_TRUE(testsupport::runTool(
        {"python3", (testsupport::sourceDir() / "tools" / script).string(), "--out", made.string()}));
    int files = 0;
    // The walk starts from the made files, so a committed file that the generator does not write
    // is not looked at.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(made))
    {
        if (!entry.is_regular_file())
            continue;
        const fs::path relative = fs::relative(entry.path(), made);
        const fs::path committed = testsupport::demoDir() / relative;
        ASSERT_TRUE(fs::exists(committed)) << relative << " is not committed";
        EXPECT_TRUE(testsupport::readFile(entry.path()) == testsupport::readFile(committed))
            << relative << " differs from the committed file: run tools/" << script;
        ++files;
    }
    // Without a minimum, a script that made an empty folder would pass with nothing compared.
    EXPECT_GE(files, minimumFiles);
}
} // namespace screentest
