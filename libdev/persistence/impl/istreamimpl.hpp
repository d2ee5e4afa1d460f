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

// A stream buffer without storage of its own: it reads straight from the source stream and
// counts what passes. Output to it is dropped.
class PerPassThroughBuffer : public std::streambuf
{
public:
    PerPassThroughBuffer(std::istream& source, PerIstreamImpl& owner) : source_(source), owner_(owner) {}

protected:
    std::streamsize xsgetn(char* s, std::streamsize n) override;
    int_type underflow() override;
    int_type uflow() override;
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }

private:
    std::istream& source_;
    PerIstreamImpl& owner_;
};

class PerIstreamImpl
{
public:
    PerIstreamImpl(std::istream& source, BaseProgressReporter* pReporter);

    void advanceProgress(std::uint32_t n);

    friend std::ostream& operator<<(std::ostream&, const PerIstreamImpl&);

    PerPassThroughBuffer* pBuffer_;
    BaseProgressReporter* pReporter_;
    std::uint32_t totalBytes_;
    std::uint32_t bytesRead_;
    std::uint32_t reportThreshold_;
    PersistenceImplementationRead read_;
    bool knowsSize_;
    bool failed_;
    string errorText_;
    string scratch_;
};
