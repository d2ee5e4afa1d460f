#pragma once
// An input stream over one entry of the packed archive. Text mode (mode 1) drops every carriage
// return. An entry that cannot be read (no archive, a damaged directory, no such entry, an entry
// beyond the end of the archive) is reported and reads as an empty stream.
//
// Seeks do not move the read position: a seek from the start answers 0, one from the end the
// entry's size, one from the current position what the last seek answered. So the usual size
// query (seek to the end, ask the position, seek back) answers the size and reading goes on.

#include "system/metafile.hpp"
#include "system/pathname.hpp"

#include <istream>
#include <memory>

class SysMetaFileBuffer;

class SysMetaFileIstream : public std::istream
{
public:
    enum Mode
    {
        BINARY = 0,
        TEXT = 1
    };

    SysMetaFileIstream(const SysMetaFile& metaFile, const SysPathName& entry, int mode);
    ~SysMetaFileIstream() override;

    friend std::ostream& operator<<(std::ostream& out, const SysMetaFileIstream& stream);

private:
    std::unique_ptr<SysMetaFileBuffer> pBuffer_;
};
