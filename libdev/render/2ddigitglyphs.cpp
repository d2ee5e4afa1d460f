/*
 * Builds the line sets for the ten digits and the dot once, from nine segments spanned between six
 * corner points. Each digit is a list of segment names used as indices into the segment array, and
 * its lines are inserted in that order.
 */
#include "render/2ddigitglyphs.hpp"

#include "render/material.hpp"

#include <initializer_list>

namespace
{
// The order must match the segments array in the constructor, which these values index.
enum Segment
{
    TOP,
    MIDDLE,
    BOTTOM,
    UPPER_LEFT,
    UPPER_RIGHT,
    LOWER_LEFT,
    LOWER_RIGHT,
    FULL_LEFT,
    FULL_RIGHT
};
} // namespace

Ren2dDigitGlyphs::Ren2dDigitGlyphs(const RenMaterial& material, double size)
{
    const float w = float(size);
    const float h = float(2.0 * size);
    const MexPoint2d a(0, 0), b(w, 0), c(0, h / 2), d(w, h / 2), e(0, h), f(w, h);
    const Ren2dLine segments[] = {Ren2dLine(a, b), Ren2dLine(c, d), Ren2dLine(e, f),
                                  Ren2dLine(a, c), Ren2dLine(b, d), Ren2dLine(c, e),
                                  Ren2dLine(d, f), Ren2dLine(a, e), Ren2dLine(b, f)};
    // The row number is the digit. A full side is one line instead of two halves, so 1 needs a
    // single line.
    const std::initializer_list<Segment> glyphs[10] = {
        {TOP, BOTTOM, FULL_LEFT, FULL_RIGHT},
        {FULL_RIGHT},
        {TOP, MIDDLE, BOTTOM, UPPER_RIGHT, LOWER_LEFT},
        {TOP, MIDDLE, BOTTOM, FULL_RIGHT},
        {UPPER_LEFT, MIDDLE, FULL_RIGHT},
        {TOP, MIDDLE, BOTTOM, UPPER_LEFT, LOWER_RIGHT},
        {TOP, MIDDLE, BOTTOM, FULL_LEFT, LOWER_RIGHT},
        {TOP, FULL_RIGHT},
        {TOP, MIDDLE, BOTTOM, FULL_LEFT, FULL_RIGHT},
        {UPPER_LEFT, TOP, MIDDLE, FULL_RIGHT},
    };
    for (std::size_t i = 0; i < 10; ++i)
    {
        digits_[i] = std::make_unique<Ren2dLineSet>(material);
        for (const Segment s : glyphs[i])
            digits_[i]->insertLine(digits_[i]->nLines(), segments[s]);
    }
    pDot_ = std::make_unique<Ren2dLineSet>(material);
    // A short upright stroke at the foot of the cell: for size 10 it runs at x 5 from y 18.4 to
    // 20.
    pDot_->insertLine(0, Ren2dLine(MexPoint2d(w / 2, 0.92f * h), MexPoint2d(w / 2, h)));
}

Ren2dDigitGlyphs::~Ren2dDigitGlyphs() = default;
