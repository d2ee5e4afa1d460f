#pragma once
// Seven-segment glyphs for the digits 0 to 9 and the dot, one line set each, for a character
// size s: width s, height 2 s, y growing down the screen.

#include "render/2dlineset.hpp"

#include <array>
#include <memory>

class RenMaterial;

class Ren2dDigitGlyphs
{
public:
    Ren2dDigitGlyphs(const RenMaterial& material, double size);
    ~Ren2dDigitGlyphs();
    Ren2dDigitGlyphs(const Ren2dDigitGlyphs&) = delete;
    Ren2dDigitGlyphs& operator=(const Ren2dDigitGlyphs&) = delete;

    Ren2dLineSet& digit(int d) { return *digits_[std::size_t(d)]; }
    Ren2dLineSet& dot() { return *pDot_; }

private:
    std::array<std::unique_ptr<Ren2dLineSet>, 10> digits_;
    std::unique_ptr<Ren2dLineSet> pDot_;
};
