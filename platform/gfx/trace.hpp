#pragma once
// A trace of the calls made into the graphics layer, for tests of the code above it.
// Off by default; each entry is one line such as "setRenderState 22 1" or
// "createDevice adapter=0 type=1 flags=0x84 backBuffers=2 -> 0x8876086a". Thread-safe.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform::gfx
{

class Trace
{
public:
    static Trace& instance();

    void enable(bool on);
    bool enabled() const;
    void clear();
    std::vector<std::string> entries() const;
    // Entries that begin with the text.
    std::size_t count(std::string_view prefix) const;

    // Used by the layer.
    void record(std::string entry);

private:
    Trace() = default;
};

} // namespace platform::gfx
