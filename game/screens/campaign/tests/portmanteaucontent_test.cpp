// The portmanteau's committed demo content is what its generator makes.

#include "testsupport/testfolder.hpp"
#include "testsupport/tool.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

TEST(PortmanteauContent, TheGeneratorRunIntoAnotherFolderReproducesTheCommittedFiles)
{
    namespace fs = std::filesystem;
    const fs::path made = testsupport::workDir() / "made";
    ASSERT_TRUE(testsupport::runTool({"python3", (testsupport::sourceDir() / "tools" / "make-portmanteau-art.py").string(),
                                      "--out", made.string()}));
    int files = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(made))
    {
        if (!entry.is_regular_file())
            continue;
        const fs::path relative = fs::relative(entry.path(), made);
        const fs::path committed = testsupport::demoDir() / relative;
        ASSERT_TRUE(fs::exists(committed)) << relative << " is not committed";
        EXPECT_TRUE(testsupport::readFile(entry.path()) == testsupport::readFile(committed))
            << relative << " differs from the committed file: run tools/make-portmanteau-art.py";
        ++files;
    }
    // The dialog, the plates' and ring's textures, the atlas and its layout, six ingredients' textures
    // and the models.
    EXPECT_GE(files, 1 + 8 + 2 + 6 + 9);
}
