#pragma once

// Where the pictures welded into one texture lie: a name and a texture-coordinate offset per
// region, read from the ".txw" file beside the texture.

#include "containers/string.hpp"
#include "containers/vector.hpp"
#include "maths/point2d.hpp"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string_view>

class PerOstream;
class PerIstream;
class SysPathName;

class RenTXWLayout
{
public:
    RenTXWLayout();
    // The texture's name is not kept.
    RenTXWLayout(std::string_view textureName, std::uint32_t width, std::uint32_t height);
    ~RenTXWLayout();

    // A region at texel (x, y) gets the offset ((x + 0.1) / width, (y + 0.1) / height).
    void add(const string& name, std::uint32_t x, std::uint32_t y);

    // The first region whose name equals the given one ignoring case; index untouched otherwise.
    bool find(std::string_view name, std::size_t& index) const;

    std::size_t count() const noexcept { return offsets_.size(); }
    const MexPoint2d& uvOffset(std::size_t index) const { return offsets_[index]; }
    const string& name(std::size_t index) const { return names_[index]; }
    std::uint32_t width() const noexcept { return width_; }
    std::uint32_t height() const noexcept { return height_; }

    // The layout file of a texture: lower case, without extension and without a final "_a",
    // "_a1", "_ba" or "_ba1", with ".txw" ("Gui/Icons_A.bmp" gives "gui/icons.txw").
    static string layoutFileName(std::string_view textureName);

    static const char* perClassName() { return "RenTXWLayout"; }
    friend void perWrite(PerOstream& out, const RenTXWLayout& layout);
    friend void perRead(PerIstream& in, RenTXWLayout& layout);

    friend std::ostream& operator<<(std::ostream& out, const RenTXWLayout& layout);

private:
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    ctl_vector<string> names_;
    ctl_vector<MexPoint2d> offsets_;
};
