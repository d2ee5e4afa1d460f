// The portmanteau's committed demo content is what its generator makes.

#include "game/screens/core/tests/generatedcontent.hpp"

#include <gtest/gtest.h>

TEST(PortmanteauContent, TheGeneratorRunIntoAnotherFolderReproducesTheCommittedFiles)
{
    // The dialog, the plates' and ring's textures, the atlas and its layout, six ingredients'
    // textures and the models.
    screentest::expectGeneratorReproducesCommittedFiles("make-portmanteau-art.py", 1 + 8 + 2 + 6 + 9);
}
