// Writes a bitmap font of the GUI from DejaVu Sans at a cell height in pixels: every printable
// Windows-1252 character (0x21 to 0x7E and 0x80 to 0xFF where the code page has one) as a cell of
// its advance width and the cell height, packed in rows into a 256-pixel-wide atlas, and the font
// file that names the cells. Glyphs abut: the font's spacing is 0 and a cell is as wide as the
// pen moves, so a text measures as the face lays it out.
//
//   fontatlas <font file> <atlas file> <cell height>
//
// The font file names the atlas by its file name alone, which the texture manager finds on its
// search paths.

#include "platform/gfx/font.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
constexpr int ATLAS_WIDTH = 256;

struct Cell
{
    std::uint8_t character = 0;
    int x = 0;
    int y = 0;
    int width = 0;
};

bool printable(int c)
{
    return (c >= 0x21 && c <= 0x7E) || c >= 0x80;
}

// Uncompressed 32-bit, rows top to bottom (descriptor: 8 alpha bits, top-left origin).
bool writeTga(const std::string& path, int width, int height, const std::vector<std::uint8_t>& alpha)
{
    std::ofstream out(path, std::ios::binary);
    std::uint8_t header[18] = {};
    header[2] = 2;
    header[12] = std::uint8_t(width & 0xFF);
    header[13] = std::uint8_t(width >> 8);
    header[14] = std::uint8_t(height & 0xFF);
    header[15] = std::uint8_t(height >> 8);
    header[16] = 32;
    header[17] = 0x28;
    out.write(reinterpret_cast<const char*>(header), sizeof header);
    for (const std::uint8_t a : alpha)
    {
        const std::uint8_t pixel[4] = {255, 255, 255, a}; // B, G, R, A
        out.write(reinterpret_cast<const char*>(pixel), 4);
    }
    return bool(out);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf(stderr, "usage: fontatlas <font file> <atlas file> <cell height>\n");
        return 2;
    }
    const std::string fontPath = argv[1];
    const std::string atlasPath = argv[2];
    const int cellHeight = std::atoi(argv[3]);
    if (cellHeight < 4 || cellHeight > 128)
    {
        std::fprintf(stderr, "fontatlas: the cell height must lie between 4 and 128 pixels\n");
        return 2;
    }
    std::string error;
    const auto pSource = platform::gfx::GlyphSource::open({"DejaVu Sans", cellHeight}, &error);
    if (!pSource)
    {
        std::fprintf(stderr, "fontatlas: %s\n", error.c_str());
        return 1;
    }
    const int ascent = pSource->ascent();

    // Place the cells row by row, one pixel apart.
    std::vector<Cell> cells;
    std::vector<platform::gfx::GlyphBitmap> glyphs;
    int penX = 0;
    int penY = 0;
    for (int c = 0; c < 256; ++c)
    {
        platform::gfx::GlyphBitmap glyph;
        if (!printable(c) || !pSource->glyph(std::uint8_t(c), &glyph))
            continue;
        Cell cell;
        cell.character = std::uint8_t(c);
        cell.width = std::clamp(glyph.advance, 1, ATLAS_WIDTH);
        if (penX + cell.width > ATLAS_WIDTH)
        {
            penX = 0;
            penY += cellHeight + 1;
        }
        cell.x = penX;
        cell.y = penY;
        penX += cell.width + 1;
        cells.push_back(cell);
        glyphs.push_back(std::move(glyph));
    }
    int atlasHeight = 1;
    while (atlasHeight < penY + cellHeight)
        atlasHeight *= 2;

    // Each bitmap sits in its cell where the pen and the baseline put it, cut to the cell.
    std::vector<std::uint8_t> alpha(std::size_t(ATLAS_WIDTH) * std::size_t(atlasHeight), 0);
    for (std::size_t i = 0; i < cells.size(); ++i)
    {
        const Cell& cell = cells[i];
        const platform::gfx::GlyphBitmap& glyph = glyphs[i];
        for (int y = 0; y < glyph.height; ++y)
            for (int x = 0; x < glyph.width; ++x)
            {
                const int cx = glyph.left + x;
                const int cy = ascent - glyph.top + y;
                if (cx < 0 || cx >= cell.width || cy < 0 || cy >= cellHeight)
                    continue;
                std::uint8_t& to = alpha[std::size_t(cell.y + cy) * ATLAS_WIDTH + std::size_t(cell.x + cx)];
                to = std::max(to, glyph.coverage[std::size_t(y) * std::size_t(glyph.width) + std::size_t(x)]);
            }
    }
    if (!writeTga(atlasPath, ATLAS_WIDTH, atlasHeight, alpha))
    {
        std::fprintf(stderr, "fontatlas: cannot write %s\n", atlasPath.c_str());
        return 1;
    }

    platform::gfx::GlyphBitmap space;
    const int spaceWidth = pSource->glyph(' ', &space) ? space.advance : cellHeight / 3;
    std::ofstream out(fontPath, std::ios::binary);
    out << "// DejaVu Sans in cells of " << cellHeight << " pixels, made by tools/fontatlas.\n"
        << "general_info\n{\ntexture " << std::filesystem::path(atlasPath).filename().string() << "\nfont_height "
        << cellHeight << "\nspace_width " << spaceWidth << "\nspacing 0\n}\n";
    for (const Cell& cell : cells)
        out << "character " << char(cell.character) << "\n{\nx " << cell.x << "\ny " << cell.y << "\nwidth "
            << cell.width << "\nheight " << cellHeight << "\n}\n";
    if (!out)
    {
        std::fprintf(stderr, "fontatlas: cannot write %s\n", fontPath.c_str());
        return 1;
    }
    std::printf("fontatlas: %zu characters in a %d x %d atlas\n", cells.size(), ATLAS_WIDTH, atlasHeight);
    return 0;
}
