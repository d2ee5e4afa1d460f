/*
 * Formats a number and draws it character by character with the line glyphs of Ren2dDigitGlyphs.
 * The constructor fixes the format and spacing from the size and precision, and render asks text
 * for the characters on each call, so a new value shows at the next drawing.
 */
#include "render/2ddigitdisplay.hpp"

#include "render/2ddigitglyphs.hpp"

#include <algorithm>
#include <cstdio>
#include <string>

// A negative precision counts as 0. Size 10 with precision 2 gives "%.2f", an advance of 14 and a
// line height of 26.
Ren2dDigitDisplay::Ren2dDigitDisplay(const RenMaterial& material, double size, int precision)
    : pGlyphs_(std::make_unique<Ren2dDigitGlyphs>(material, size)), advance_(1.4 * size), lineHeight_(2.6 * size),
      format_(("%." + std::to_string(std::max(0, precision)) + "f").c_str())
{
}

Ren2dDigitDisplay::~Ren2dDigitDisplay() = default;

string Ren2dDigitDisplay::text() const
{
    char buffer[maxCharacters + 1];
    std::snprintf(buffer, sizeof buffer, format_.c_str(), value_);
    return string(buffer);
}

void Ren2dDigitDisplay::render(const MexTransform2d& placement, double depth, double scale,
                               const RenUVTransform* pUVTransform)
{
    const string characters = text();
    MexTransform2d local = placement;
    MexPoint2d pen = placement.position();
    for (const char c : characters)
    {
        if (c == '.')
            pGlyphs_->dot().render(local, depth, scale, pUVTransform);
        else if (c >= '0' && c <= '9')
            pGlyphs_->digit(c - '0').render(local, depth, scale, pUVTransform);
        // Moves on for characters without a glyph too, so the sign of -1.5 keeps its empty place.
        pen.setX(float(pen.x() + scale * advance_));
        local.setPosition(pen);
    }
}

std::ostream& operator<<(std::ostream& out, const Ren2dDigitDisplay& display)
{
    return out << "Ren2dDigitDisplay " << display.text() << " (" << display.format_ << ", advance " << display.advance_
               << ")";
}
