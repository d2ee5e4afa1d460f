#pragma once
// A number drawn with seven-segment line glyphs, one character every 1.4 sizes to the right;
// a second line goes 2.6 sizes below (lineHeight). Only digits and the dot have glyphs: any
// other character of the formatted value (a sign, an exponent) leaves its place empty.

#include "render/2delement.hpp"

#include "containers/string.hpp"

#include <memory>
#include <ostream>

class Ren2dDigitGlyphs;

class Ren2dDigitDisplay : public Ren2dElement
{
public:
    // Characters of a value drawn at most; the rest of a longer one is left off.
    static constexpr std::size_t maxCharacters = 63;

    Ren2dDigitDisplay(const RenMaterial& material, double size, int precision);
    ~Ren2dDigitDisplay() override;
    Ren2dDigitDisplay(const Ren2dDigitDisplay&) = delete;
    Ren2dDigitDisplay& operator=(const Ren2dDigitDisplay&) = delete;

    void setValue(double value) { value_ = value; }
    double value() const { return value_; }
    double advance() const { return advance_; }
    double lineHeight() const { return lineHeight_; }
    // The value as drawn: its format ("%.<precision>f") filled in, cut to maxCharacters.
    string text() const;

    void render(const MexTransform2d& placement, double depth, double scale,
                const RenUVTransform* pUVTransform) override;

    friend std::ostream& operator<<(std::ostream& out, const Ren2dDigitDisplay& display);

private:
    std::unique_ptr<Ren2dDigitGlyphs> pGlyphs_;
    double advance_;
    double lineHeight_;
    double value_ = 0.0;
    string format_;
};
