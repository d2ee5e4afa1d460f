/*
 * Tests whether a data file is present, on disk or by probing its opened stream for a first byte.
 */
#include "datafiles.hpp"

#include "system/datafile.hpp"
#include "system/metafile.hpp"
#include "system/pathname.hpp"

#include <istream>
#include <memory>
#include <string>

bool dataFileExists(const SysPathName& path)
{
    if (!SysMetaFile::useMetaFile())
        return path.existsAsFile();
    const std::unique_ptr<std::istream> pStream = sysOpenDataFile(path);
    return pStream && pStream->peek() != std::char_traits<char>::eof();
}
