#pragma once
// The archive file and its directory. Every entry stream opens the archive on its own; the
// parsed directory is kept for the process and used again while the archive file is the same
// (device, inode, size and modification time, the last old enough not to hide a later write).

#include "system/pathname.hpp"

#include <cstdint>
#include <iosfwd>
#include <map>
#include <memory>

class SysMetaFileReader
{
public:
    struct Entry
    {
        std::uint32_t start = 0;
        std::uint32_t size = 0;
        std::uint8_t chainStart = 0;
    };

    struct Directory;

    // Opens the archive and reads its directory with the given scramble mode (or takes the kept
    // one); a failure is reported and leaves the directory empty.
    SysMetaFileReader(const SysPathName& archive, int mode);
    ~SysMetaFileReader();

    SysMetaFileReader(const SysMetaFileReader&) = delete;
    SysMetaFileReader& operator=(const SysMetaFileReader&) = delete;

    bool isOpen() const { return isOpen_; }
    // The entry of that path; false with a report when it is missing or lies beyond the archive.
    bool find(const SysPathName& path, Entry* pEntry) const;
    // Whether the directory lists the path, without a report.
    bool contains(const SysPathName& path) const;
    std::uint64_t dataBegin() const;
    // Reads n bytes of the archive at an absolute position; false when fewer could be read.
    bool read(std::uint64_t position, void* pBytes, std::size_t n) const;
    std::size_t nEntries() const;

    friend std::ostream& operator<<(std::ostream& out, const SysMetaFileReader& reader);

private:
    SysPathName archive_;
    int fd_ = -1;
    std::shared_ptr<const Directory> pDirectory_;
    bool isOpen_ = false;
};
