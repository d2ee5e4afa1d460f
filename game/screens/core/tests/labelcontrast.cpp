/*
 * Measures how well each visible dialog text stands out from what lies behind it, by drawing the
 * screen with and without the text. The texts are collected from the scenes being rendered, each
 * with an estimated window area, and texts whose areas do not overlap are hidden together to save
 * frames. Pixels that change when a text is hidden are its glyphs, and the hidden frame shows the
 * backdrop under them. The collected pointers are used across several frames, so the dialogs must
 * stay alive until the measuring ends.
 */
#include "game/screens/core/tests/labelcontrast.hpp"

#include "game/screens/core/dialogtext.hpp"

#include "libdev/render/tests/readback.hpp"
#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "render/camera.hpp"
#include "world/camera.hpp"
#include "world/entity.hpp"
#include "world/manager.hpp"
#include "world/root.hpp"
#include "world/scene.hpp"
#include "world/scenemanager.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace screentest
{
namespace
{
// Turns one 8-bit sRGB channel into linear light from 0 to 1. Dark values use the straight part of
// the curve: 10 / 255 is 0.039 and is divided by 12.92, while 11 / 255 is 0.043 and takes the
// power.
double linear(std::uint32_t pixel, int shift)
{
    const double c = double((pixel >> shift) & 0xff) / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

// Red is in bits 16 to 23, green in 8 to 15 and blue in 0 to 7. The weights add up to 1, so white
// gives 1 and black 0.
double luminance(std::uint32_t pixel)
{
    return 0.2126 * linear(pixel, 16) + 0.7152 * linear(pixel, 8) + 0.0722 * linear(pixel, 0);
}

// The result runs from 0 to 765. The channels become int before the subtraction, as unsigned
// values would wrap.
int difference(std::uint32_t a, std::uint32_t b)
{
    int sum = 0;
    for (const int shift : {0, 8, 16})
        sum += std::abs(int((a >> shift) & 0xff) - int((b >> shift) & 0xff));
    return sum;
}

// Visible all the way up.
bool shown(const W4dEntity& entity)
{
    for (const W4dEntity* pEntity = &entity; pEntity; pEntity = pEntity->pParent())
        if (!pEntity->visible())
            return false;
    return true;
}

struct Shown
{
    VLGuiDialogText* pText;
    const W4dScene* pScene;
};

// Walks the whole tree below the entity, but does not test the entity itself.
void collect(W4dEntity* pEntity, const W4dScene& scene, std::vector<Shown>* pTexts)
{
    for (W4dEntity* pChild = pEntity->pFirstChild(); pChild; pChild = pChild->pNextSibling())
    {
        if (auto* pText = dynamic_cast<VLGuiDialogText*>(pChild); pText && !pText->text().empty() && shown(*pText))
            pTexts->push_back({pText, &scene});
        collect(pChild, scene, pTexts);
    }
}

// Where the text may draw, in window pixels: around its origin as its scene's camera sees it, as
// far as the text's size in dialog units scaled to the window, and a margin, in each direction.
// Pixels elsewhere that change (a caret blinking) are not the text's.
struct Reach
{
    int left, top, right, bottom;
};

Reach reachOf(const Shown& shown, const rentest::Frame& frame)
{
    const W4dCamera* pCamera = shown.pScene->pCamera();
    // Without a camera nothing can be projected, so the whole window is searched.
    if (!pCamera)
        return {0, 0, int(frame.width), int(frame.height)};
    MexPoint3d origin = shown.pText->globalTransform().position();
    pCamera->globalTransform().transformInverse(origin);
    const RenRect window{0.0f, 0.0f, float(frame.width), float(frame.height)};
    const MexPoint2d at = pCamera->pRenCamera().project(origin, window);
    // Dialogs are laid out 640 units wide: in a window of 1280 pixels a text 100 units wide
    // reaches 224 pixels to either side. Taking the full size both ways covers the text whichever
    // side of its origin it extends to.
    const double scale = frame.width / 640.0;
    const int across = int(shown.pText->width() * scale) + 24, down = int(shown.pText->height() * scale) + 24;
    return {int(at.x()) - across, int(at.y()) - down, int(at.x()) + across, int(at.y()) + down};
}

rentest::Frame frameNow(ScreenApp& app)
{
    app.frame();
    return rentest::readBack();
}

// Pixels that differ by more than this sum of channel differences are taken as changed.
constexpr int CHANGED = 24;
} // namespace

// The order of the colours does not matter. The result goes from 1 for equal luminance to 21 for
// black and white, 1.05 / 0.05.
double contrastRatio(std::uint32_t a, std::uint32_t b)
{
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

std::vector<LabelContrast> labelContrasts(ScreenApp& app)
{
    std::vector<Shown> texts;
    if (W4dSceneManager* pScenes = W4dManager::instance().sceneManager())
        for (W4dScene* pScene : pScenes->scenes())
            if (pScene && pScene->pRoot() && pScene->renderEnabled())
                collect(pScene->pRoot(), *pScene, &texts);

    // Two frames with nothing changed between them: a pixel that differs here moves by itself and
    // is not counted as a glyph later.
    const rentest::Frame base = frameNow(app);
    const rentest::Frame again = frameNow(app);
    std::vector<Reach> reaches;
    for (const Shown& one : texts)
        reaches.push_back(reachOf(one, base));
    // Texts whose reaches do not meet are hidden together, each frame serving a group.
    const auto meet = [](const Reach& a, const Reach& b) {
        // Right and bottom are exclusive, so areas that merely touch share no pixel and do not
        // meet.
        return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
    };
    std::vector<int> groupOf(texts.size(), -1);
    int groups = 0;
    for (std::size_t i = 0; i < texts.size(); ++i)
    {
        // Takes the first group in which no earlier text meets this one. If A meets B and B meets
        // C but A does not meet C, the groups are 0, 1, 0.
        for (int g = 0; g < groups && groupOf[i] < 0; ++g)
        {
            bool free = true;
            for (std::size_t j = 0; j < i && free; ++j)
                free = groupOf[j] != g || !meet(reaches[i], reaches[j]);
            if (free)
                groupOf[i] = g;
        }
        if (groupOf[i] < 0)
            groupOf[i] = groups++;
    }
    std::vector<rentest::Frame> hiddenFrames;
    for (int g = 0; g < groups; ++g)
    {
        // Each group is shown again before the next is hidden, so a hidden frame lacks one group
        // only. Setting visible to true restores the earlier state, because only visible texts
        // were collected.
        for (std::size_t i = 0; i < texts.size(); ++i)
            if (groupOf[i] == g)
                texts[i].pText->visible(false);
        hiddenFrames.push_back(frameNow(app));
        for (std::size_t i = 0; i < texts.size(); ++i)
            if (groupOf[i] == g)
                texts[i].pText->visible(true);
    }

    std::vector<LabelContrast> result;
    for (std::size_t i = 0; i < texts.size(); ++i)
    {
        const Reach& reach = reaches[i];
        const rentest::Frame& hidden = hiddenFrames[std::size_t(groupOf[i])];
        LabelContrast label;
        label.text = texts[i].pText->text().c_str();
        // The box starts inside out, so that the first glyph pixel sets all four sides.
        int left = int(base.width), top = int(base.height), right = -1, bottom = -1;
        std::vector<std::uint32_t> glyphs;
        // Negative edges are raised to 0 before the cast, which would otherwise make them huge. An
        // area wholly outside the window gives an empty loop.
        const std::uint32_t x0 = std::uint32_t(std::max(0, reach.left)), y0 = std::uint32_t(std::max(0, reach.top));
        const std::uint32_t x1 = std::min(base.width, std::uint32_t(std::max(0, reach.right)));
        const std::uint32_t y1 = std::min(base.height, std::uint32_t(std::max(0, reach.bottom)));
        for (std::uint32_t y = y0; y < y1; ++y)
            for (std::uint32_t x = x0; x < x1; ++x)
                if (difference(base.at(x, y), hidden.at(x, y)) > CHANGED &&
                    difference(base.at(x, y), again.at(x, y)) <= CHANGED)
                {
                    glyphs.push_back(base.at(x, y));
                    left = std::min(left, int(x)), right = std::max(right, int(x));
                    top = std::min(top, int(y)), bottom = std::max(bottom, int(y));
                }
        // A text that changed no pixel enough gets no entry, so the result can be shorter than the
        // list of texts.
        if (glyphs.empty())
            continue;
        std::vector<std::uint32_t> behind;
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                behind.push_back(hidden.at(std::uint32_t(x), std::uint32_t(y)));
        // The median by luminance is a colour really on the screen, and a few bright or dark spots
        // do not shift it as they would an average.
        std::nth_element(behind.begin(), behind.begin() + std::ptrdiff_t(behind.size() / 2), behind.end(),
                         [](std::uint32_t a, std::uint32_t b) { return luminance(a) < luminance(b); });
        label.backdrop = behind[behind.size() / 2];
        // Smoothed glyph edges blend into the backdrop, so the pixel with the strongest contrast
        // stands for the text's own colour. The backdrop must be set before this.
        label.glyph = *std::max_element(glyphs.begin(), glyphs.end(), [&](std::uint32_t a, std::uint32_t b) {
            return contrastRatio(a, label.backdrop) < contrastRatio(b, label.backdrop);
        });
        label.ratio = contrastRatio(label.glyph, label.backdrop);
        label.left = left, label.top = top, label.right = right + 1, label.bottom = bottom + 1;
        result.push_back(label);
    }
    // The last frame drawn still lacked the final group; this one puts every text back on the
    // screen.
    app.frame();
    return result;
}

std::string describe(const std::vector<LabelContrast>& labels)
{
    std::string text;
    for (const LabelContrast& label : labels)
    {
        char line[160];
        std::snprintf(line, sizeof line, ": %.2f (glyph %06x on backdrop %06x) at %d,%d-%d,%d\n", label.ratio,
                      unsigned(label.glyph), unsigned(label.backdrop), label.left, label.top, label.right,
                      label.bottom);
        // The text is joined outside the fixed buffer, so a long label is not cut.
        text += label.text + line;
    }
    return text;
}
} // namespace screentest
