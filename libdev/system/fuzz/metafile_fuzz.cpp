// The packed archive reader: the input is an archive (after one byte that picks the scramble mode),
// opened as the game opens its data files with the archive on, and two entries read whole, in
// binary and in text mode.

#include "system/datafile.hpp"
#include "system/metafile.hpp"
#include "system/pathname.hpp"

#include "testsupport/fuzzsupport.hpp"

#include <iterator>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    if (size == 0)
        return 0;
    const std::string archive = fuzzsupport::writeInput("fuzz.met", pData + 1, size - 1);
    SysMetaFile::setUseMetaFile(true);
    SysMetaFile::setMetaFileName(SysPathName(archive));
    SysMetaFile::setScrambleMode(pData[0] % 3);
    for (const char* name : {"a.txt", "data/b.bin"})
        for (const bool text : {false, true})
        {
            const std::unique_ptr<std::istream> pIn = sysOpenDataFile(SysPathName(name), text);
            const std::string bytes{std::istreambuf_iterator<char>(*pIn), std::istreambuf_iterator<char>()};
            (void)bytes;
        }
    return 0;
}
