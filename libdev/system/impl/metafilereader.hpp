#pragma once
// The archive file and its directory, read once per entry stream.

#include "system/pathname.hpp"

#include <cstdint>
#include <fstream>
#include <iosfwd>
#include <map>

class SysMetaFileReader
{
public:
    struct Entry
    {
        std::uint32_t start = 0;
        std::uint32_t size = 0;
        std::uint8_t chainStart = 0;
    };

    // Opens the archive and reads its directory with the given scramble mode; a failure is
    // reported and leaves the directory empty.
    SysMetaFileReader(const SysPathName& archive, int mode);

    bool isOpen() const { return isOpen_; }
    // The entry of that path; false with a report when it is missing or lies beyond the archive.
    bool find(const SysPathName& path, Entry* pEntry) const;
    std::uint64_t dataBegin() const { return dataBegin_; }
    std::ifstream& stream() { return stream_; }
    std::size_t nEntries() const { return directory_.size(); }

    friend std::ostream& operator<<(std::ostream& out, const SysMetaFileReader& reader);

private:
    bool readDirectory(int mode);

    SysPathName archive_;
    std::ifstream stream_;
    std::map<SysPathName, Entry> directory_;
    std::uint64_t fileSize_ = 0;
    std::uint64_t dataBegin_ = 0;
    bool isOpen_ = false;
};
