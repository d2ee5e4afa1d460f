#pragma once
// The persistence input stream: reads object graphs from a binary input stream that the caller
// opened and keeps open while this stream lives. It counts the bytes it reads, reports progress
// when given a reporter, and refuses damaged input: the first fault stops the read, sets the
// stream's fail state and keeps a message naming the fault and the byte where it was found.

#include <cstdint>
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
    bool readBytes(void* bytes, std::uint32_t n);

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

    friend std::ostream& operator<<(std::ostream&, const PerIstream&);

private:
    PerIstreamImpl* pImpl_;
};
