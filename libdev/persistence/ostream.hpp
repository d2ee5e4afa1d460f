#pragma once
// The persistence output stream: writes object graphs to a binary output stream that the
// caller opened and keeps open while this stream lives.

#include <cstdint>
#include <iosfwd>

class PersistenceImplementationWrite;

class PerOstream
{
public:
    explicit PerOstream(std::ostream& target);
    virtual ~PerOstream();

    PerOstream(const PerOstream&) = delete;
    PerOstream& operator=(const PerOstream&) = delete;

    void write(const void* bytes, std::uint32_t n);

    PersistenceImplementationWrite& implementation();

    // Marks the target failed (an object that could not be written as it is).
    void markFailed();

    friend std::ostream& operator<<(std::ostream&, const PerOstream&);

private:
    std::ostream& target_;
    PersistenceImplementationWrite* pImpl_;
};
