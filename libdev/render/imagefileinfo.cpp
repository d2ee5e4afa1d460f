/*
 * Picks a bitmap or Targa reader by the last three letters of the path and lets it fill the fields
 * from a fixed number of leading bytes. Both constructors go through probe, which opens the file
 * by way of SysPathResolver and hands the stream to one reader. Every early return leaves valid_
 * false, so the size and depth mean something only once isValid holds.
 */
#include "render/imagefileinfo.hpp"

#include "render/impl/littleendian.hpp"
#include "system/pathname.hpp"
#include "system/pathresolver.hpp"

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <ostream>

namespace
{
// Only the text is lowered, so the ending must be given in lower case: a path ending in "TGA"
// matches "tga". The cast keeps bytes above 127 from reaching tolower as negative values.
bool endsWithIgnoringCase(std::string_view text, std::string_view ending)
{
    if (text.size() < ending.size())
        return false;
    const std::string_view tail = text.substr(text.size() - ending.size());
    for (std::size_t i = 0; i < ending.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(tail[i])) != ending[i])
            return false;
    return true;
}
} // namespace

RenImageFileInfo::RenImageFileInfo(const SysPathName& path)
{
    probe(path.pathname());
}

RenImageFileInfo::RenImageFileInfo(std::string_view path)
{
    probe(path);
}

void RenImageFileInfo::probe(std::string_view path)
{
    const bool isBmp = endsWithIgnoringCase(path, "bmp");
    const bool isTga = endsWithIgnoringCase(path, "tga");
    if (!isBmp && !isTga)
        return;

    std::ifstream in;
    if (!SysPathResolver::instance().open(in, path))
        return;
    if (isBmp)
        probeBmp(in);
    else
        probeTga(in);
}

void RenImageFileInfo::probeBmp(std::istream& in)
{
    std::uint8_t fileHeader[14];
    if (!in.read(reinterpret_cast<char*>(fileHeader), sizeof fileHeader) || renLe16(fileHeader) != 19778)
        return;
    std::uint8_t info[44];
    // A bitmap shorter than 14 + 44 = 58 bytes is refused here, whichever info header it carries.
    if (!in.read(reinterpret_cast<char*>(info), sizeof info))
        return;
    valid_ = true;

    std::uint32_t bitCount = 0;
    if (renLe32(info) == 40)
    {
        // A bitmap stored top-down has a negative height; its size is the magnitude.
        width_ = static_cast<std::uint32_t>(std::llabs(static_cast<std::int32_t>(renLe32(info + 4))));
        // llabs works in a wider type, so even -2147483648 gives 2147483648, which still fits;
        // -480 gives 480.
        height_ = static_cast<std::uint32_t>(std::llabs(static_cast<std::int32_t>(renLe32(info + 8))));
        bitCount = renLe16(info + 14);
    }
    else
    {
        width_ = renLe16(info + 4);
        height_ = renLe16(info + 6);
        bitCount = renLe16(info + 10);
    }

    // Depths 1, 4 and 8 give 2, 16 and 256 colours; any other depth gives 0 and so no palette.
    std::uint32_t colours = bitCount == 1 ? 2 : bitCount == 4 ? 16 : bitCount == 8 ? 256 : 0;
    if (colours > 2 && colours < 16)
        colours = 16;
    else if (colours > 16 && colours < 256)
        colours = 256;
    bitsPerPixel_ = colours == 2 ? 1 : colours == 16 ? 4 : colours == 256 ? 8 : 24;
    if (bitsPerPixel_ <= 8)
    {
        hasPalette_ = true;
        paletteSize_ = colours;
    }
}

void RenImageFileInfo::probeTga(std::istream& in)
{
    std::uint8_t header[18];
    if (!in.read(reinterpret_cast<char*>(header), sizeof header))
        return;
    const std::uint8_t mapType = header[1];
    const std::uint8_t imageType = header[2];
    const bool trueColour = (imageType == 2 || imageType == 10) && mapType == 0;
    const bool grey = (imageType == 3 || imageType == 11) && mapType == 0;
    bool mapped = false;
    if ((imageType == 1 || imageType == 9) && mapType != 0)
    {
        hasPalette_ = true;
        paletteSize_ = renLe16(header + 5);
        // A colour-mapped image is accepted only with 24-bit palette entries. The palette fields
        // are set either way, so check isValid before using them.
        mapped = header[7] == 24;
    }
    if (trueColour || grey || mapped)
    {
        valid_ = true;
        width_ = renLe16(header + 12);
        height_ = renLe16(header + 14);
        bitsPerPixel_ = header[16];
    }
}

std::ostream& operator<<(std::ostream& out, const RenImageFileInfo& info)
{
    out << "RenImageFileInfo " << (info.valid_ ? "valid" : "invalid") << " " << info.width_ << "x" << info.height_
        << " bpp=" << info.bitsPerPixel_;
    if (info.hasPalette_)
        out << " palette=" << info.paletteSize_;
    return out;
}
