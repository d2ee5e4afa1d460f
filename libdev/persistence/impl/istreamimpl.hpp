#pragma once
// What a persistence input stream holds: its pass-through buffer over the source, the progress
// reporter, the byte counts and the read state.

#include "persistence/impl/implementationread.hpp"

#include <cstdint>
#include <iosfwd>
#include <streambuf>
#include "containers/string.hpp"

class BaseProgressReporter;
class PerIstreamImpl;

// The standard stream buffer of a persistence input stream: it has no get area of its own and
// takes its bytes from the stream's decoding buffer, so that they are counted as read. Output
// to it is dropped.
class PerPassThroughBuffer : public std::streambuf
{
public:
    explicit PerPassThroughBuffer(PerIstream& owner) : owner_(owner) {}

protected:
    std::streamsize xsgetn(char* s, std::streamsize n) override;
    int_type underflow() override;
    int_type uflow() override;
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }

private:
    PerIstream& owner_;
};

class PerIstreamImpl
{
public:
    PerIstreamImpl(std::istream& source, BaseProgressReporter* pReporter);
    ~PerIstreamImpl();

    PerIstreamImpl(const PerIstreamImpl&) = delete;
    PerIstreamImpl& operator=(const PerIstreamImpl&) = delete;

    // Reports the bytes read when a report is due.
    void advanceProgress(std::uint32_t bytesRead);

    friend std::ostream& operator<<(std::ostream&, const PerIstreamImpl&);

    std::istream& source_;
    PerPassThroughBuffer* pBuffer_;
    BaseProgressReporter* pReporter_;
    std::uint32_t totalBytes_;
    std::uint32_t reportThreshold_;
    PersistenceImplementationRead read_;
    bool knowsSize_;
    bool failed_;
    string errorText_;
    string scratch_;
    // The bytes taken from the source: [pData_, pEnd_) of capacity_, the first of them at
    // dataOffset_ in the input.
    char* pData_;
    char* pEnd_;
    std::size_t capacity_;
    std::uint64_t dataOffset_;
};
