/*
 * Loads animated cursors from text definition files and finds them again by name or index. A load
 * goes from the parsed definition to the list of frame names, then to one texture per frame, and
 * ends in a new RenAnimatedCursor. Any failure on the way returns false and leaves the list as it
 * was. cursors_ and names_ run in parallel, so an index from indexOf is valid for cursor.
 */
#include "render/cursorlist.hpp"

#include "render/animatedcursor.hpp"
#include "render/texbody.hpp"
#include "render/texmanager.hpp"
#include "render/texture.hpp"

#include "platform/gfx/texture.hpp"
#include "utility/linetokeniser.hpp"
#include "utility/tokeniserparser.hpp"

#include <cstdio>
#include <strings.h>

namespace gfx = platform::gfx;

namespace
{
// The has flags tell an entry that was given from one left at its default, since a hotspot of 0 0
// or a cycle of 0 0 is valid.
struct Definition
{
    string name;
    string rootTexture;
    std::uint32_t hotspot[2] = {};
    std::uint32_t cycle[2] = {};
    double duration = 0.0;
    bool hasHotspot = false;
    bool hasCycle = false;
    bool hasDuration = false;
};

// Reads every line; a bad line fails the file and reading goes on.
bool readDefinition(const SysPathName& path, Definition* pDef)
{
    // When a keyword is repeated, the last good line wins, but one bad line anywhere still fails
    // the file.
    UtlLineTokeniser tokeniser(path);
    UtlTokeniserParser parser;
    bool failed = false;
    for (; !tokeniser.finished(); tokeniser.parseNextLine())
    {
        const auto& tokens = tokeniser.tokens();
        const string& keyword = tokens[0];
        if (keyword == "name")
        {
            if (parser.checkItemCount(tokeniser, 2, 2))
                pDef->name = tokens[1];
            else
                failed = true;
        }
        else if (keyword == "hotspot")
        {
            std::uint32_t x = 0, y = 0;
            if (parser.checkItemCount(tokeniser, 3, 3) && parser.parseUnsigned(tokeniser, 1, x) &&
                parser.parseUnsigned(tokeniser, 2, y))
            {
                pDef->hotspot[0] = x;
                pDef->hotspot[1] = y;
                pDef->hasHotspot = true;
            }
            else
                failed = true;
        }
        else if (keyword == "roottexture")
        {
            if (parser.checkItemCount(tokeniser, 2, 2))
                pDef->rootTexture = tokens[1];
            else
                failed = true;
        }
        else if (keyword == "cycle")
        {
            // Parsed into locals so that a half-read line does not change the definition. The test
            // last >= first keeps the subtraction in frameNames from wrapping below zero.
            std::uint32_t first = 0, last = 0;
            if (parser.checkItemCount(tokeniser, 3, 3) && parser.parseUnsigned(tokeniser, 1, first) &&
                parser.parseUnsigned(tokeniser, 2, last) && last >= first)
            {
                pDef->cycle[0] = first;
                pDef->cycle[1] = last;
                pDef->hasCycle = true;
            }
            else
                failed = true;
        }
        else if (keyword == "duration")
        {
            double seconds = 0.0;
            if (parser.checkItemCount(tokeniser, 2, 2) && parser.parseFloat(tokeniser, 1, seconds))
            {
                pDef->duration = seconds;
                pDef->hasDuration = true;
            }
            else
                failed = true;
        }
        else
            failed = true;
    }
    // All five entries are required; none has a usable default.
    return !failed && !pDef->name.empty() && !pDef->rootTexture.empty() && pDef->hasDuration && pDef->hasCycle &&
           pDef->hasHotspot;
}

// The frame names of a definition: the root itself, or prefix, two-digit number, suffix.
bool frameNames(const Definition& def, ctl_vector<string>* pNames)
{
    const std::uint32_t first = def.cycle[0];
    const std::uint32_t last = def.cycle[1];
    // A cycle of one frame uses the root name as it stands, without a number, so it needs no
    // underscore.
    if (first == last)
    {
        pNames->push_back(def.rootTexture);
        return true;
    }
    // A cycle that long comes only from a broken file; it would load textures for ever.
    if (last - first >= RenCursorList::maxFrames)
        return false;
    // The number goes in front of the last underscore: "busy_x" with cycle 0 to 2 gives
    // "busy00_x", "busy01_x" and "busy02_x".
    const std::string_view root = def.rootTexture.view();
    const std::size_t underscore = root.rfind('_');
    if (underscore == std::string_view::npos)
        return false;
    const std::string prefix(root.substr(0, underscore));
    const std::string suffix(root.substr(underscore));
    for (std::uint32_t i = first; i <= last; ++i)
    {
        char number[16];
        // Two digits are the minimum, not the limit: 7 prints as "07" and 100 as "100". The
        // largest 32-bit number has ten digits and fits the buffer.
        std::snprintf(number, sizeof number, "%02u", i);
        pNames->push_back(string((prefix + number + suffix).c_str()));
    }
    return true;
}

bool is32Bit(const RenTexture& texture)
{
    // A texture body that holds no platform texture counts as not 32-bit.
    const gfx::Texture* pTexture = texture.body().texture();
    return pTexture && (pTexture->format() == gfx::Format::a8r8g8b8 || pTexture->format() == gfx::Format::x8r8g8b8);
}
} // namespace

RenCursorList::RenCursorList()
{
    cursors_.setPendingReserve(16);
    names_.setPendingReserve(16);
}

RenCursorList::~RenCursorList()
{
    // The list owns its cursors, so pointers handed out by cursor are invalid once it is
    // destroyed.
    for (RenAnimatedCursor* pCursor : cursors_)
        delete pCursor;
}

bool RenCursorList::load(const SysPathName& path)
{
    Definition def;
    // A name already in the list is refused, whatever its case, before any texture is loaded.
    if (!readDefinition(path, &def) || indexOf(def.name.view()) != -1)
        return false;
    ctl_vector<string> names;
    if (!frameNames(def, &names))
        return false;
    bool failed = false;
    ctl_vector<RenTexture> textures;
    // The loop carries on after a bad frame, so every frame is requested even when the load is
    // going to fail.
    for (const string& name : names)
    {
        RenTexture texture = RenTexManager::instance().createTexture(name.view());
        // The frames are copied as 32-bit texels: a texture of another format cannot be one.
        if (texture.isNull() || !is32Bit(texture))
            failed = true;
        else
            textures.push_back(texture);
    }
    if (failed)
        return false;
    // Both lists grow together, and only here; pushing to one alone would shift the names against
    // the cursors.
    cursors_.push_back(new RenAnimatedCursor(textures, float(def.duration), def.hotspot[0], def.hotspot[1]));
    names_.push_back(def.name);
    return true;
}

int RenCursorList::indexOf(std::string_view name) const
{
    for (std::size_t i = 0; i < names_.size(); ++i)
    {
        const std::string_view n = names_[i].view();
        // The sizes are compared first, so "wait" does not match "waiting" and the comparison
        // stays within both views, which need not end in a null character.
        if (n.size() == name.size() && strncasecmp(n.data(), name.data(), n.size()) == 0)
            return int(i);
    }
    return -1;
}

RenAnimatedCursor* RenCursorList::cursor(int index) const
{
    // The -1 of a failed indexOf can be passed straight in and gives a null pointer.
    if (index < 0 || std::size_t(index) >= cursors_.size())
        return nullptr;
    return cursors_[std::size_t(index)];
}

std::ostream& operator<<(std::ostream& out, const RenCursorList& list)
{
    out << "RenCursorList " << list.size() << " cursor(s)";
    for (std::size_t i = 0; i < list.size(); ++i)
        out << (i ? ", " : ": ") << list.names_[i];
    return out;
}
