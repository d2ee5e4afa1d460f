#pragma once
// BaseWindowStream: sends each piece of text to the outside viewer (platform/system/viewer.hpp).
// The messages carry a process-wide sequence number that runs 1 to 999, then 0, advancing with
// every write whether or not a viewer listens.

#include "base/forwardingstream.hpp"

#include <iosfwd>

class BaseWindowStream : public BaseForwardingStream
{
public:
    BaseWindowStream();
    void write(const char* pText, std::size_t length) override;
};

std::ostream& operator<<(std::ostream& out, const BaseWindowStream& stream);
