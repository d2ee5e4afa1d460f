/*
 * Opens a packed archive, parses its directory into a map from path to entry, and answers lookups
 * and raw reads. The constructor first searches a process-wide cache and calls readDirectory()
 * only when nothing there matches. Parsed directories are shared and constant, while each reader
 * has its own file descriptor. The cache is locked for the search and for the insertion but not
 * during parsing, so two threads may parse the same archive at once.
 */
#include "system/impl/metafilereader.hpp"

#include "base/debugprint.hpp"

#include "system/metafilechain.hpp"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <iostream>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// What one parse yields. dataBegin is the position just after the last directory entry; fileSize
// is the size at open, against which find() checks an entry's range.
struct SysMetaFileReader::Directory
{
    std::map<SysPathName, Entry> entries;
    std::uint64_t fileSize = 0;
    std::uint64_t dataBegin = 0;
};

namespace
{
// The smallest directory entry: name length, empty name, start, size, chain start.
constexpr std::uint64_t kSmallestEntry = 4 + 4 + 4 + 1;
// A directory read less than this after the archive's last change may not have seen a write
// made in the same tick of the file system's clock: it is read again next time.
constexpr std::int64_t kSettleNanoseconds = 2'000'000'000;
// Archives whose directories are kept at once.
constexpr std::size_t kKeptDirectories = 8;

std::ostream& messages()
{
    return std::cerr;
}

std::uint32_t littleEndian(const std::uint8_t* p)
{
    // Built byte by byte, so the machine's own byte order does not matter: 01 02 00 00 gives 513.
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::int64_t nanoseconds(const timespec& time)
{
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

// What tells one archive file from another at the same path.
struct FileIdentity
{
    dev_t device = 0;
    ino_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modified = 0;
    // Compares all four fields, so a file that was replaced or has grown no longer matches its
    // kept directory.
    bool operator==(const FileIdentity&) const = default;
};

struct KeptDirectory
{
    std::string path;
    int mode = 0;
    FileIdentity identity;
    std::shared_ptr<const SysMetaFileReader::Directory> pDirectory;
    std::uint64_t lastUse = 0;
};

struct DirectoryCache
{
    std::mutex mutex;
    std::vector<KeptDirectory> kept;
    // Goes up by one with each hit and each insertion and is copied into lastUse, so the smallest
    // lastUse marks the directory unused for longest.
    std::uint64_t uses = 0;
};

DirectoryCache& directoryCache()
{
    static DirectoryCache* pCache = new DirectoryCache; // used until exit, never destroyed
    return *pCache;
}

// pread leaves the descriptor's own position alone. One call may return fewer bytes than asked,
// hence the loop; the end of the file before n bytes counts as failure, as does any error but an
// interruption.
bool preadAll(int fd, std::uint64_t position, void* pBytes, std::size_t n)
{
    auto* p = static_cast<char*>(pBytes);
    while (n > 0)
    {
        const ssize_t got = ::pread(fd, p, n, static_cast<off_t>(position));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        p += got;
        n -= static_cast<std::size_t>(got);
        position += static_cast<std::uint64_t>(got);
    }
    return true;
}

// Parses the directory of the open archive; false when it is damaged or runs past the end.
bool readDirectory(int fd, int mode, SysMetaFileReader::Directory* pDirectory)
{
    // The layout in order: four bytes stepped over, the length of a leading section, that section,
    // the entry count, the first chain value, then the entries. Only the entries are chained.
    const std::uint64_t fileSize = pDirectory->fileSize;
    std::uint64_t position = 0;
    // The archive is read in large blocks; each read is checked against its size first.
    std::vector<char> block(64 * 1024);
    std::uint64_t blockStart = 0;
    std::size_t blockSize = 0;
    const auto readPlain = [&](void* pBytes, std::uint64_t n) {
        // Written as a subtraction so that a huge n cannot wrap round. This relies on position
        // staying at or below fileSize, which each step that moves it has to keep.
        if (n > fileSize - position)
            return false;
        auto* pOut = static_cast<char*>(pBytes);
        while (n > 0)
        {
            // True on the first call, as blockSize is 0, and also after the jump over a leading
            // section that ends outside the block.
            if (position < blockStart || position >= blockStart + blockSize)
            {
                blockStart = position;
                blockSize = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), fileSize - position));
                if (!preadAll(fd, blockStart, block.data(), blockSize))
                    return false;
            }
            const std::size_t offset = static_cast<std::size_t>(position - blockStart);
            // A request that crosses the end of the block is served in parts: with 3 bytes left, a
            // 4-byte number takes those 3 and then 1 from the next block.
            const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(n, blockSize - offset));
            std::copy_n(block.data() + offset, take, pOut);
            pOut += take;
            position += take;
            n -= take;
        }
        return true;
    };
    std::uint8_t word[4];
    if (!readPlain(word, 4) || !readPlain(word, 4))
        return false;
    const std::uint32_t leadingLength = littleEndian(word);
    if (leadingLength > fileSize - position)
        return false;
    position += leadingLength;
    std::uint8_t chain = 0;
    if (!readPlain(word, 4) || !readPlain(&chain, 1))
        return false;
    const std::uint32_t count = littleEndian(word);
    // An entry takes at least 13 bytes, so 130 remaining bytes hold at most 10 entries; a larger
    // count is refused before the loop starts.
    if (count > (fileSize - position) / kSmallestEntry)
        return false;

    // The entries form one chained run: chain carries on from field to field and from entry to
    // entry, so the fields have to be read in stored order with none left out.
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
        // Tested before the resize, so a damaged length cannot ask for memory beyond the size of
        // the archive.
        if (nameLength > fileSize - position)
            return false;
        name.resize(nameLength);
        SysMetaFileReader::Entry entry;
        std::uint8_t startSize[8];
        if (!readChained(name.data(), nameLength) || !readChained(startSize, 8) || !readChained(&entry.chainStart, 1))
            return false;
        // The range is not checked here; find() does that when the entry is asked for, so one bad
        // entry does not make the others unreachable.
        entry.start = littleEndian(startSize);
        entry.size = littleEndian(startSize + 4);
        // When two entries carry the same name, the first one counts. Packed archives list their
        // entries in name order, so the end is the place to insert.
        pDirectory->entries.emplace_hint(pDirectory->entries.end(), SysPathName(std::string_view(name.data(), name.size())),
                                         entry);
    }
    pDirectory->dataBegin = position;
    return true;
}
} // namespace

SysMetaFileReader::SysMetaFileReader(const SysPathName& archive, int mode)
    : archive_(archive)
{
    // One resolution of the name; a folder or anything else that is not a file is refused.
    const std::string path = archive.realPath().string();
    struct stat info{};
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // fstat asks about the file just opened rather than the path, so the identity taken below
    // belongs to the file that is read.
    if (fd_ >= 0 && (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)))
    {
        ::close(fd_);
        fd_ = -1;
    }
    if (fd_ < 0)
    {
        messages() << "SysMetaFile: cannot open the archive \"" << archive_ << "\"" << std::endl;
        return;
    }
    const FileIdentity identity{info.st_dev, info.st_ino, static_cast<std::uint64_t>(info.st_size),
                                nanoseconds(info.st_mtim)};

    DirectoryCache& cache = directoryCache();
    {
        const std::lock_guard<std::mutex> lock(cache.mutex);
        // The mode has to agree as well, because the same bytes give other names and sizes under
        // another mode.
        for (KeptDirectory& kept : cache.kept)
            if (kept.mode == mode && kept.identity == identity && kept.path == path)
            {
                kept.lastUse = ++cache.uses;
                // Shared ownership keeps the directory alive for this reader even when its cache
                // slot is overwritten later.
                pDirectory_ = kept.pDirectory;
                isOpen_ = true;
                return;
            }
    }

    auto pDirectory = std::make_shared<Directory>();
    pDirectory->fileSize = identity.size;
    if (!readDirectory(fd_, mode, pDirectory.get()))
    {
        messages() << "SysMetaFile: the directory of \"" << archive_
                   << "\" is damaged or runs past the end of the archive" << std::endl;
        // fd_ stays open until the destructor, but isOpen_ is still false, so lookups find
        // nothing.
        return;
    }
    pDirectory_ = pDirectory;
    isOpen_ = true;

    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    // A directory whose archive changed 1.5 seconds ago is used but not kept; after 3 seconds it
    // is kept. A modification time in the future gives a negative difference and is not kept
    // either.
    if (nanoseconds(now) - identity.modified < kSettleNanoseconds)
        return;
    const std::lock_guard<std::mutex> lock(cache.mutex);
    KeptDirectory* pSlot = nullptr;
    // Taking over the slot of the same path and mode leaves one slot for each such pair, so an
    // archive that keeps changing does not push out the others.
    for (KeptDirectory& kept : cache.kept)
        if (kept.mode == mode && kept.path == path)
            pSlot = &kept;
    if (!pSlot && cache.kept.size() < kKeptDirectories)
        pSlot = &cache.kept.emplace_back();
    if (!pSlot)
    {
        // All slots are taken, so the directory unused for longest gives way.
        pSlot = &cache.kept.front();
        for (KeptDirectory& kept : cache.kept)
            if (kept.lastUse < pSlot->lastUse)
                pSlot = &kept;
    }
    *pSlot = KeptDirectory{path, mode, identity, pDirectory_, ++cache.uses};
}

SysMetaFileReader::~SysMetaFileReader()
{
    if (fd_ >= 0)
        ::close(fd_);
}

std::uint64_t SysMetaFileReader::dataBegin() const
{
    return pDirectory_ ? pDirectory_->dataBegin : 0;
}

std::size_t SysMetaFileReader::nEntries() const
{
    return pDirectory_ ? pDirectory_->entries.size() : 0;
}

// Works on raw bytes: keeping within an entry and decoding are left to the caller, as
// SysMetaFileBuffer::fillBlock does.
bool SysMetaFileReader::read(std::uint64_t position, void* pBytes, std::size_t n) const
{
    return fd_ >= 0 && preadAll(fd_, position, pBytes, n);
}

bool SysMetaFileReader::find(const SysPathName& path, Entry* pEntry) const
{
    // Silent, because the constructor has already reported why the archive is not open.
    if (!isOpen_)
        return false;
    const auto found = pDirectory_->entries.find(path);
    if (found == pDirectory_->entries.end())
    {
        messages() << "SysMetaFile: the archive \"" << archive_ << "\" has no entry \"" << path << "\"" << std::endl;
        return false;
    }
    const Entry& entry = found->second;
    // Added in 64 bits, as start 0xffffffff and size 2 would wrap to 1 in 32. In an archive of
    // 1,000 bytes with data from 200, start 700 and size 100 just fit.
    if (static_cast<std::uint64_t>(entry.start) + entry.size > pDirectory_->fileSize - pDirectory_->dataBegin)
    {
        messages() << "SysMetaFile: the entry \"" << found->first << "\" lies beyond the end of the archive \""
                   << archive_ << "\"" << std::endl;
        return false;
    }
    *pEntry = entry;
    return true;
}

bool SysMetaFileReader::contains(const SysPathName& path) const
{
    // Tells only that the path is listed; find() may still refuse the entry when its range runs
    // past the archive.
    return isOpen_ && pDirectory_->entries.count(path) != 0;
}

std::ostream& operator<<(std::ostream& out, const SysMetaFileReader& reader)
{
    baseWriteDebugStart(out, "SysMetaFileReader", &reader);
    out << "archive_ " << reader.archive_ << (reader.isOpen_ ? " open" : " not open") << ", "
        << (reader.pDirectory_ ? reader.pDirectory_->fileSize : 0) << " bytes" << std::endl;
    out << "directory_ " << reader.nEntries() << " entries, data from " << reader.dataBegin() << std::endl;
    baseWriteDebugEnd(out, "SysMetaFileReader", &reader);
    return out;
}
