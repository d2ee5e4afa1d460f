// The track list reader: the input is a track list file, read by name. The audio files it names
// come from a copy of the demo's sounds in the working folder.

#include "music/track.hpp"
#include "music/tracklist.hpp"

#include "system/metafile.hpp"
#include "system/pathname.hpp"
#include "testsupport/fuzzsupport.hpp"

#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    static const bool ready = [] {
        fuzzsupport::workDir();
        SysMetaFile::setUseMetaFile(false);
        fuzzsupport::copyDemoFolder("sounds");
        return true;
    }();
    (void)ready;
    const std::string name = fuzzsupport::writeInput("music.tracklist", pData, size);
    const std::unique_ptr<MusicTrackList> pList(readTrackList(SysPathName(name)));
    if (pList)
        (void)pList->isSingleLoopingTrack();
    return 0;
}
