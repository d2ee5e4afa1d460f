// The level sound source reader, as the in-game screen calls it: a file of the data folder read
// into a manager of sources, then one update with the listener at the origin.

#include "system/pathname.hpp"
#include "testsupport/fuzzsupport.hpp"
#include "world/entity.hpp"
#include "world/soundsourcearea.hpp"
#include "world/soundsourcemanager.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    const std::string name = fuzzsupport::writeInput("sources.dat", pData, size);
    W4dEntity root;
    SndSourceManager manager(&root);
    readSoundSources(SysPathName(name), manager);
    for (const SndLevelSource* pSource : manager.sources())
        pSource->area().activationBox();
    return 0;
}
