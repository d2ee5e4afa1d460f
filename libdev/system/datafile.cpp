#include "system/datafile.hpp"

#include "system/metafile.hpp"
#include "system/metafileistream.hpp"

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

std::unique_ptr<std::istream> sysOpenDataFile(const SysPathName& path, bool textMode)
{
    if (SysMetaFile::useMetaFile())
        return std::make_unique<SysMetaFileIstream>(SysMetaFile(), path,
                                                    textMode ? SysMetaFileIstream::TEXT : SysMetaFileIstream::BINARY);
    return sysOpenDiskFile(path, textMode);
}

std::unique_ptr<std::istream> sysOpenDiskFile(const SysPathName& path, bool textMode)
{
    auto pFile = std::make_unique<std::ifstream>(path.realPath(), std::ios::in | std::ios::binary);
    if (!textMode || !pFile->is_open())
        return pFile;
    const std::string bytes{std::istreambuf_iterator<char>(*pFile), std::istreambuf_iterator<char>()};
    std::string text;
    text.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n'))
            text += bytes[i];
    return std::make_unique<std::istringstream>(std::move(text));
}
