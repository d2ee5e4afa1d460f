/*
 * Opens game data as an input stream, either from the packed archive or from disk, depending on
 * the archive switch. A disk file is read whole into memory and closed before the stream is handed
 * out, so later reads and seeks touch only the buffer. In text mode line ends are converted once,
 * during loading, and positions then count converted bytes. A disk file that cannot be loaded
 * still yields a stream, with its fail bit set.
 */
#include "system/datafile.hpp"

#include "system/metafile.hpp"
#include "system/metafileistream.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <streambuf>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
// A whole file read into one buffer, which the stream reads in place and seeks within.
class SysFileContentsBuffer : public std::streambuf
{
public:
    // False, with nothing read, when the path names no readable regular file.
    bool load(const char* path, bool textMode);

protected:
    pos_type seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode which) override;
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override;

private:
    std::unique_ptr<char[]> pData_;
    std::size_t size_ = 0;
};

bool SysFileContentsBuffer::load(const char* path, bool textMode)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info{};
    // Opening a directory for reading can succeed, so the file type is checked as well.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
    {
        ::close(fd);
        return false;
    }
    const auto capacity = static_cast<std::size_t>(info.st_size);
    std::unique_ptr<char[]> pData(new char[capacity ? capacity : 1]);
    std::size_t got = 0;
    bool failed = false;
    // A read may return fewer bytes than asked or be interrupted by a signal, hence the loop. If
    // the file shrank meanwhile, the read returns 0 and the shorter content is accepted.
    while (got < capacity)
    {
        const ssize_t n = ::read(fd, pData.get() + got, capacity - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            failed = true;
        if (n <= 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (failed)
        return false;

    if (textMode)
    {
        // CR LF becomes LF in place; a carriage return elsewhere stays.
        char* const pBegin = pData.get();
        char* pCr = static_cast<char*>(std::memchr(pBegin, '\r', got));
        if (pCr)
        {
            // For "a\r\nb\rc" the first carriage return is dropped and "\nb" slides down one
            // place, then the second is kept because "c" follows, so 6 bytes become 5. Output
            // never overtakes input, but the two can overlap, hence memmove.
            char* pOut = pCr;
            const char* pIn = pCr;
            const char* const pEnd = pBegin + got;
            while (pIn < pEnd)
            {
                const char* pNextCr = static_cast<const char*>(std::memchr(pIn + 1, '\r', static_cast<std::size_t>(pEnd - pIn - 1)));
                if (!pNextCr)
                    pNextCr = pEnd;
                // pIn is at a carriage return: it goes when a newline follows.
                if (!(pIn + 1 < pEnd && pIn[1] == '\n'))
                    *pOut++ = *pIn;
                ++pIn;
                const auto run = static_cast<std::size_t>(pNextCr - pIn);
                std::memmove(pOut, pIn, run);
                pOut += run;
                pIn = pNextCr;
            }
            got = static_cast<std::size_t>(pOut - pBegin);
        }
    }
    pData_ = std::move(pData);
    size_ = got;
    setg(pData_.get(), pData_.get(), pData_.get() + size_);
    return true;
}

SysFileContentsBuffer::pos_type SysFileContentsBuffer::seekoff(off_type offset, std::ios_base::seekdir direction,
                                                               std::ios_base::openmode which)
{
    if (!(which & std::ios_base::in))
        return pos_type(off_type(-1));
    off_type base = 0;
    if (direction == std::ios_base::cur)
        base = gptr() - eback();
    else if (direction == std::ios_base::end)
        base = static_cast<off_type>(size_);
    const off_type target = base + offset;
    // The end itself is a valid target. With 10 bytes, an offset of -11 from the end gives -1 and
    // fails, leaving the read position unchanged.
    if (target < 0 || target > static_cast<off_type>(size_))
        return pos_type(off_type(-1));
    setg(eback(), eback() + target, egptr());
    return pos_type(target);
}

SysFileContentsBuffer::pos_type SysFileContentsBuffer::seekpos(pos_type position, std::ios_base::openmode which)
{
    return seekoff(off_type(position), std::ios_base::beg, which);
}

class SysFileContentsIstream : public std::istream
{
public:
    SysFileContentsIstream(const char* path, bool textMode)
        : std::istream(nullptr)
    {
        const bool loaded = buffer_.load(path, textMode);
        // The base class is constructed before the buffer member, so the buffer is attached here.
        // Attaching clears the stream state, so the fail bit must be set afterwards.
        rdbuf(&buffer_);
        if (!loaded)
            setstate(std::ios::failbit);
    }

private:
    SysFileContentsBuffer buffer_;
};
} // namespace

std::unique_ptr<std::istream> sysOpenDataFile(const SysPathName& path, bool textMode)
{
    if (SysMetaFile::useMetaFile())
        return std::make_unique<SysMetaFileIstream>(SysMetaFile(), path,
                                                    textMode ? SysMetaFileIstream::TEXT : SysMetaFileIstream::BINARY);
    return sysOpenDiskFile(path, textMode);
}

std::unique_ptr<std::istream> sysOpenDiskFile(const SysPathName& path, bool textMode)
{
    return std::make_unique<SysFileContentsIstream>(path.realPath().c_str(), textMode);
}
