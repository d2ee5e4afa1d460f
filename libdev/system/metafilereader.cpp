#include "system/impl/metafilereader.hpp"

#include "base/debugprint.hpp"

#include "system/metafilechain.hpp"

#include <iostream>
#include <vector>

namespace
{
// The smallest directory entry: name length, empty name, start, size, chain start.
constexpr std::uint64_t kSmallestEntry = 4 + 4 + 4 + 1;

std::ostream& messages()
{
    return std::cerr;
}

std::uint32_t littleEndian(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
} // namespace

SysMetaFileReader::SysMetaFileReader(const SysPathName& archive, int mode)
    : archive_(archive)
{
    if (archive.existsAsFile())
        stream_.open(archive.realPath(), std::ios::in | std::ios::binary);
    std::streamoff size = -1;
    if (stream_.is_open())
    {
        stream_.seekg(0, std::ios::end);
        size = stream_.tellg();
        stream_.seekg(0, std::ios::beg);
    }
    if (size < 0)
    {
        messages() << "SysMetaFile: cannot open the archive \"" << archive_ << "\"" << std::endl;
        return;
    }
    fileSize_ = static_cast<std::uint64_t>(size);
    if (!readDirectory(mode))
    {
        messages() << "SysMetaFile: the directory of \"" << archive_
                   << "\" is damaged or runs past the end of the archive" << std::endl;
        directory_.clear();
        return;
    }
    isOpen_ = true;
}

bool SysMetaFileReader::readDirectory(int mode)
{
    std::uint64_t position = 0;
    // Plain bytes of the archive, checked against its size before they are read.
    const auto readPlain = [&](void* pBytes, std::uint64_t n) {
        if (n > fileSize_ - position)
            return false;
        stream_.read(static_cast<char*>(pBytes), static_cast<std::streamsize>(n));
        position += n;
        return static_cast<bool>(stream_);
    };
    std::uint8_t word[4];
    if (!readPlain(word, 4) || !readPlain(word, 4))
        return false;
    const std::uint32_t leadingLength = littleEndian(word);
    if (leadingLength > fileSize_ - position)
        return false;
    stream_.seekg(static_cast<std::streamoff>(leadingLength), std::ios::cur);
    position += leadingLength;
    std::uint8_t chain = 0;
    if (!readPlain(word, 4) || !readPlain(&chain, 1))
        return false;
    const std::uint32_t count = littleEndian(word);
    if (count > (fileSize_ - position) / kSmallestEntry)
        return false;

    const auto readChained = [&](void* pBytes, std::uint64_t n) {
        if (!readPlain(pBytes, n))
            return false;
        chain = sysMetaFileDecode(mode, chain, static_cast<std::uint8_t*>(pBytes), static_cast<std::size_t>(n));
        return true;
    };
    std::vector<char> name;
    for (std::uint32_t i = 0; i < count; ++i)
    {
        if (!readChained(word, 4))
            return false;
        const std::uint32_t nameLength = littleEndian(word);
        if (nameLength > fileSize_ - position)
            return false;
        name.resize(nameLength);
        Entry entry;
        std::uint8_t startSize[8];
        if (!readChained(name.data(), nameLength) || !readChained(startSize, 8) || !readChained(&entry.chainStart, 1))
            return false;
        entry.start = littleEndian(startSize);
        entry.size = littleEndian(startSize + 4);
        // When two entries carry the same name, the first one counts. Packed archives list their
        // entries in name order, so the end is the place to insert.
        directory_.emplace_hint(directory_.end(), SysPathName(std::string_view(name.data(), name.size())), entry);
    }
    dataBegin_ = position;
    return true;
}

bool SysMetaFileReader::find(const SysPathName& path, Entry* pEntry) const
{
    if (!isOpen_)
        return false;
    const auto found = directory_.find(path);
    if (found == directory_.end())
    {
        messages() << "SysMetaFile: the archive \"" << archive_ << "\" has no entry \"" << path << "\"" << std::endl;
        return false;
    }
    const Entry& entry = found->second;
    if (static_cast<std::uint64_t>(entry.start) + entry.size > fileSize_ - dataBegin_)
    {
        messages() << "SysMetaFile: the entry \"" << found->first << "\" lies beyond the end of the archive \""
                   << archive_ << "\"" << std::endl;
        return false;
    }
    *pEntry = entry;
    return true;
}

std::ostream& operator<<(std::ostream& out, const SysMetaFileReader& reader)
{
    baseWriteDebugStart(out, "SysMetaFileReader", &reader);
    out << "archive_ " << reader.archive_ << (reader.isOpen_ ? " open" : " not open") << ", " << reader.fileSize_
        << " bytes" << std::endl;
    out << "directory_ " << reader.directory_.size() << " entries, data from " << reader.dataBegin_ << std::endl;
    baseWriteDebugEnd(out, "SysMetaFileReader", &reader);
    return out;
}
