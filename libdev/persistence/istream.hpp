#pragma once
// The persistence input stream: reads object graphs from a binary input stream that the caller
// opened and keeps open while this stream lives. It counts the bytes it reads, reports progress
// when given a reporter, and refuses damaged input: the first fault stops the read, sets the
// stream's fail state and keeps a message naming the fault and the byte where it was found.
//
// It reads the source in blocks and decodes from its own buffer; what it took from the source
// beyond the bytes it decoded goes back (the source is sought back) when it is destroyed.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <istream>
#include <string_view>

class PerIstreamImpl;
class string;
class PersistenceImplementationRead;
class BaseProgressReporter;
enum class PerPointerMode;

class PerIstream : public std::istream
{
public:
    explicit PerIstream(std::istream& source);
    PerIstream(std::istream& source, BaseProgressReporter* pReporter);
    ~PerIstream() override;

    PerIstream(const PerIstream&) = delete;
    PerIstream& operator=(const PerIstream&) = delete;

    PersistenceImplementationRead& implementation();
    PerIstreamImpl& streamImplementation();

    // Exactly n bytes, or a failed stream (and zeros) when the input has fewer.
    bool readBytes(void* bytes, std::uint32_t n)
    {
        if (static_cast<std::size_t>(n) - 1 < static_cast<std::size_t>(pFastEnd_ - pNext_))
        {
            std::memcpy(bytes, pNext_, n);
            pNext_ += n;
            return true;
        }
        return readBytesSlowly(bytes, n);
    }

    // Whether n more bytes are there to be read (reading ahead when the size of the input is
    // not known); reads nothing.
    bool hasBytes(std::uint64_t n);

    // The first fault found in the input; reading stops there.
    void fail(std::string_view message);
    bool failed() const;
    const char* errorText() const;

    // Bytes read so far, and bytes left when the size of the input is known.
    std::uint32_t bytesRead() const;
    bool knowsSize() const;
    std::uint32_t bytesLeft() const;

    // How the next pointer read may be set (SHARED after it).
    void setNextPointerMode(PerPointerMode);

    // A buffer that readers of texts may use between two calls.
    string& scratchText();

    // The buffer's side of the standard stream interface: up to n bytes, and the next byte
    // without taking it (-1 at the end).
    std::streamsize readSome(char* bytes, std::streamsize n);
    int peekByte();

    friend std::ostream& operator<<(std::ostream&, const PerIstream&);

private:
    bool readBytesSlowly(void* bytes, std::uint32_t n);
    bool fill(std::uint64_t n);
    void consumed();
    void updateFastEnd();

    PerIstreamImpl* pImpl_;
    // The next byte to decode, and the end of the bytes that the next reads may take without
    // a refill or a progress report.
    const char* pNext_;
    const char* pFastEnd_;
};
