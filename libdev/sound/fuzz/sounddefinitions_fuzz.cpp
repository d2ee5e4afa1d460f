// The sound definition reader: the input is a definition file, read by name into a table of
// its own for a sound device on OpenAL Soft's null output. The files it names come from a copy
// of the demo's sounds in the working folder.

#include "sound/device.hpp"
#include "sound/sound.hpp"
#include "sound/soundtable.hpp"

#include "system/metafile.hpp"
#include "system/pathname.hpp"
#include "testsupport/fuzzsupport.hpp"

#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    // Never closed: the device outlives the run.
    static SndDevice* pDevice = [] {
        fuzzsupport::workDir();
        SysMetaFile::setUseMetaFile(false);
        fuzzsupport::copyDemoFolder("sounds");
        std::filesystem::create_directories(fuzzsupport::workDir() / "data");
        return openSoundDevice(nullptr, 2);
    }();
    if (!pDevice)
        return 0;
    const std::string name = fuzzsupport::writeInput("snddef.dat", pData, size);
    SndSoundTable table(*pDevice);
    readSoundDefinitions(SysPathName(name), table);
    (void)table.find("click");
    return 0;
}
