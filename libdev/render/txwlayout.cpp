/*
 * Holds a layout's regions in two parallel arrays: one index stands for the same region in names_
 * and offsets_. A call to add extends both, and find turns a name into the index that name and
 * uvOffset take. Count and printing go by offsets_ alone, so the arrays must keep equal lengths.
 * The persistence functions switch the stream's raw mode on and off, and reading has to follow
 * writing step by step.
 */
#include "render/txwlayout.hpp"

#include "persistence/persistence.hpp"
#include "persistence/vector.hpp"

#include <cctype>
#include <ostream>

namespace
{
bool equalIgnoringCase(std::string_view a, std::string_view b)
{
    // Unequal lengths end the comparison here, so the loop can index b with a's positions.
    if (a.size() != b.size())
        return false;
    // The casts matter: tolower is undefined for a negative char other than EOF, which a byte
    // above 127 can be where char is signed.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}
} // namespace

RenTXWLayout::RenTXWLayout() = default;

RenTXWLayout::RenTXWLayout(std::string_view, std::uint32_t width, std::uint32_t height)
    : width_(width), height_(height)
{
    names_.setPendingReserve(16);
    offsets_.setPendingReserve(16);
}

RenTXWLayout::~RenTXWLayout() = default;

void RenTXWLayout::add(const string& name, std::uint32_t x, std::uint32_t y)
{
    names_.push_back(name);
    // Both sizes must be nonzero, and a default-constructed layout has 0 for both. The added 0.1
    // puts the offset just inside the texel instead of on its edge: x = 64 in a width of 256 gives
    // 64.1 / 256, about 0.2504.
    const long double u = (static_cast<long double>(x) + 0.1L) / static_cast<long double>(width_);
    const long double v = (static_cast<long double>(y) + 0.1L) / static_cast<long double>(height_);
    offsets_.push_back(MexPoint2d(static_cast<float>(u), static_cast<float>(v)));
}

bool RenTXWLayout::find(std::string_view name, std::size_t& index) const
{
    for (std::size_t i = 0; i < names_.size(); ++i)
        if (equalIgnoringCase(names_[i], name))
        {
            index = i;
            return true;
        }
    return false;
}

string RenTXWLayout::layoutFileName(std::string_view textureName)
{
    std::string name(textureName);
    for (char& c : name)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The extension goes first so that the suffix test sees the end of the bare name:
    // "Wall_BA1.bmp" becomes "wall_ba1", then "wall".
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    const std::size_t underscore = name.rfind('_');
    if (underscore != std::string::npos)
    {
        // Just the last underscore counts, so "x_a_ba" loses "_ba" and keeps "_a". The view points
        // into name and must not be used after the erase.
        const std::string_view suffix = std::string_view(name).substr(underscore);
        if (suffix == "_ba" || suffix == "_ba1" || suffix == "_a" || suffix == "_a1")
            name.erase(underscore);
    }
    name += ".txw";
    return string(name);
}

void perWrite(PerOstream& out, const RenTXWLayout& layout)
{
    Persistence& persistence = Persistence::instance();
    persistence.setRawMode(out, true);
    perWriteRaw(out, layout.width_);
    perWriteRaw(out, layout.height_);
    // Raw mode is off while the names are written, as they go through the vector's own operator.
    // perRead changes mode at the same places.
    persistence.setRawMode(out, false);
    out << layout.names_;
    persistence.setRawMode(out, true);
    perWriteRaw(out, static_cast<std::uint32_t>(layout.offsets_.size()));
    for (const MexPoint2d& offset : layout.offsets_)
    {
        perWriteRaw(out, offset.x());
        perWriteRaw(out, offset.y());
    }
    persistence.setRawMode(out, false);
}

void perRead(PerIstream& in, RenTXWLayout& layout)
{
    Persistence& persistence = Persistence::instance();
    persistence.setRawMode(in, true);
    perReadRaw(in, layout.width_);
    perReadRaw(in, layout.height_);
    persistence.setRawMode(in, false);
    in >> layout.names_;
    persistence.setRawMode(in, true);
    const std::uint32_t count = persistence.readCount(in, 8, 0xFFFFFFFFu, "layout offset count");
    layout.offsets_.clear();
    layout.offsets_.setPendingReserve(count);
    // Testing the stream on each pass ends the loop soon after a failed read, however large the
    // count was.
    for (std::uint32_t i = 0; i < count && !in.failed(); ++i)
    {
        float u = 0;
        float v = 0;
        perReadRaw(in, u);
        perReadRaw(in, v);
        layout.offsets_.push_back(MexPoint2d(u, v));
    }
    persistence.setRawMode(in, false);
}

std::ostream& operator<<(std::ostream& out, const RenTXWLayout& layout)
{
    out << "RenTXWLayout " << layout.width_ << "x" << layout.height_ << " regions=" << layout.offsets_.size();
    for (std::size_t i = 0; i < layout.offsets_.size(); ++i)
        out << "\n  " << layout.names_[i] << " " << layout.offsets_[i].x() << " " << layout.offsets_[i].y();
    return out;
}
