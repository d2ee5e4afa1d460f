#pragma once
// How readable the texts on the screen are: each visible dialog text of the scenes on show, found
// by the pixels around it that change when it is hidden for a frame (together with texts too far
// from it to draw there). Its glyph colour is the changed
// pixel that stands farthest from its backdrop; its backdrop the pixel of median luminance in the
// box of the changed pixels with the text hidden. The ratio is the contrast ratio of the two
// relative luminances of sRGB, (L1 + 0.05) / (L2 + 0.05): 1 for equal colours, 21 for black and
// white. Pixels that change between two frames of the untouched screen (animations) are left out.

#include "game/screens/core/tests/screenapp.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace screentest
{
struct LabelContrast
{
    std::string text;
    double ratio = 0.0;
    std::uint32_t glyph = 0;
    std::uint32_t backdrop = 0;
    // The box of the text's pixels, in window pixels.
    int left = 0, top = 0, right = 0, bottom = 0;
};

double contrastRatio(std::uint32_t a, std::uint32_t b);
// In the order the scenes' entity trees list them; texts that draw no pixel are left out.
std::vector<LabelContrast> labelContrasts(ScreenApp& app);
// "text: 3.2 (glyph ffffff on backdrop e0a040) at 200,120-280,136", one per line.
std::string describe(const std::vector<LabelContrast>& labels);
} // namespace screentest
