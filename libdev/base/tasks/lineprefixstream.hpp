#pragma once
// An output stream that puts a prefix in front of every line it passes to its target.

#include "base/forwardingstream.hpp"
#include "containers/string.hpp"

#include <cstddef>
#include <iosfwd>
#include <string_view>

class BaseLinePrefixStream : public BaseForwardingStream
{
public:
    BaseLinePrefixStream(std::ostream& target, std::string_view prefix);

    // The prefix becomes the unit text repeated count times.
    void setPrefix(std::string_view unit, std::size_t count);

    void write(const char* pText, std::size_t length) override;

    friend std::ostream& operator<<(std::ostream&, const BaseLinePrefixStream&);

private:
    string prefix_;
    bool atLineStart_;
};
