#pragma once
// The check that a demo content generator's committed output is what it makes: the generator of
// tools/ is run into a folder of the test's, and every file it writes must be committed under
// demo/ with the same bytes.

#include <string>

namespace screentest
{
// script is the generator's file name in tools/; at least minimumFiles files must be made.
void expectGeneratorReproducesCommittedFiles(const std::string& script, int minimumFiles);
} // namespace screentest
