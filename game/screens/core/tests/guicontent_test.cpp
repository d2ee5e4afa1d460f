// The GUI's committed demo content is what its generator makes.

#include "game/screens/core/tests/generatedcontent.hpp"

#include <gtest/gtest.h>

TEST(GuiContent, TheGeneratorRunIntoAnotherFolderReproducesTheCommittedFiles)
{
    // The dialog files, the core's textures and models, and the caption fonts at least.
    screentest::expectGeneratorReproducesCommittedFiles("make-gui.py", 2 + 11 + 10 + 4);
}
