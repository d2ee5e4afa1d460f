// The loading bar of the preload screen drawn through the window: the bar cut to the progress from
// its left end, its texture cut rather than squeezed, never moving back; and dialogs that lack its
// items.

#include "game/screens/core/barmesh.hpp"
#include "game/screens/core/dialogart.hpp"
#include "game/screens/core/dialogdatarepository.hpp"
#include "game/screens/core/guimanager.hpp"
#include "game/screens/core/loadingbar.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/core/tests/screenapp.hpp"

#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "render/mesh.hpp"
#include "render/meshinstance.hpp"
#include "world/physicalobject.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

using screentest::ScreenApp;

namespace
{
const VLGuiDialogData& dialog(const char* name)
{
    return VLGuiDialogDataRepository::instance().dialogData(name);
}

int brightness(std::uint32_t pixel)
{
    return int(pixel >> 16 & 0xFF) + int(pixel >> 8 & 0xFF) + int(pixel & 0xFF);
}

std::string rgb(std::uint32_t pixel)
{
    std::ostringstream out;
    out << "(" << (pixel >> 16 & 0xFF) << ", " << (pixel >> 8 & 0xFF) << ", " << (pixel & 0xFF) << ")";
    return out.str();
}

bool samePixel(std::uint32_t a, std::uint32_t b)
{
    return rentest::near(a, int(b >> 16 & 0xFF), int(b >> 8 & 0xFF), int(b & 0xFF));
}

// The bar stands at dialog (320, 80), 392 by 16 pixels: screen rows 392 to 408, columns 124 to 516.
constexpr std::uint32_t barRow = 400;
constexpr std::uint32_t barLeft = 124;
constexpr std::uint32_t barWidth = 392;

// The first column from the left, in the bar's row, that no longer shows the filled bar's colour.
std::uint32_t barEnd(const rentest::Frame& frame, std::uint32_t filled)
{
    std::uint32_t x = barLeft + 2;
    while (x < barLeft + barWidth + 20 && samePixel(frame.at(x, barRow), filled))
        ++x;
    return x;
}
} // namespace

TEST(VLGuiLoadingBar, ShowsTheProgressFromTheLeftEndAndNeverMovesBack)
{
    screentest::runScreen([](ScreenApp& app) {
        const VLGuiDialogData& preload = dialog("Preload_Screen");
        VLGuiScaffoldRoot root(preload);
        VLGuiLoadingBar bar(preload, root);
        ASSERT_NE(bar.bar(), nullptr);
        const CtlConstCountedPtr<RenMesh> whole = vlGuiBarModelMesh(*bar.bar());
        ASSERT_TRUE(whole.isSet());

        bar.setProgress(1.0f);
        app.frame();
        const rentest::Frame full = screentest::picture("bar_full");
        const std::uint32_t filled = full.at(barLeft + 100, barRow);
        EXPECT_EQ(barEnd(full, filled), barLeft + barWidth) << "the whole bar: " << rgb(filled);

        // A bar of its own, from the start.
        VLGuiScaffoldRoot root2(preload);
        VLGuiLoadingBar fresh(preload, root2);
        root.hide();
        struct Step
        {
            float reported;
            float shown;
        };
        for (const Step step : {Step{0.0f, 0.0f}, Step{0.5f, 0.5f}, Step{0.25f, 0.5f}, Step{0.75f, 0.75f}})
        {
            fresh.setProgress(step.reported);
            EXPECT_FLOAT_EQ(fresh.progress(), step.shown);
            app.frame();
            const rentest::Frame frame = screentest::picture("bar_" + std::to_string(int(step.reported * 100)));
            const int end = int(barEnd(frame, filled));
            const int expected = int(barLeft + step.shown * barWidth);
            EXPECT_NEAR(end, expected, 2) << "after " << step.reported;
            // Beyond the bar's end the trough shows, darker than the bar.
            if (step.shown < 1.0f)
            {
                EXPECT_LT(brightness(frame.at(std::uint32_t(expected + 10), barRow)), brightness(filled) / 2)
                    << "after " << step.reported;
            }
        }

        // Cut, not squeezed: the bar's right end shows the texture where it was, and the model is
        // whole. In the model's frame the dialog's x is -y.
        const RenMesh& own =
            static_cast<const RenFixedMeshInstance&>(fresh.bar()->physicalObject()->meshInstance(0)).mesh();
        EXPECT_NE(&own, &*whole);
        RenMesh& cut = const_cast<RenMesh&>(own);
        RenMesh& model = const_cast<RenMesh&>(*whole);
        float highestU = 0.0f, highestX = -1000.0f, modelHighestX = -1000.0f;
        for (std::uint16_t i = 0; i < cut.nVertices(); ++i)
        {
            highestU = std::max(highestU, cut.vertex(i).uv().x());
            highestX = std::max(highestX, -cut.vertex(i).position().y());
            modelHighestX = std::max(modelHighestX, -model.vertex(i).position().y());
        }
        EXPECT_NEAR(highestU, 0.75f, 1e-4f);
        EXPECT_NEAR(highestX, -196.0f + 0.75f * 392.0f, 1e-3f);
        EXPECT_NEAR(modelHighestX, 196.0f, 1e-3f) << "the model's own mesh is not cut";
    });
}

TEST(VLGuiLoadingBar, ADialogWithoutTheBarsItemsBuildsWhatItHasAndShowsNoProgress)
{
    screentest::runScreen([](ScreenApp& app) {
        screentest::readDialogs("dialog Bar_Without_Bar\n{\n    texture_group permanent\n    model_file models/gui/core.lod\n"
                                "    item Back_Art\n    {\n        model bar_trough\n        position 320 80\n"
                                "        depth 5\n    }\n}\n"
                                "dialog Bar_Without_Items\n{\n    texture_group permanent\n    model_file models/gui/core.lod\n}\n");
        for (const char* name : {"Bar_Without_Bar", "Bar_Without_Items"})
        {
            VLGuiScaffoldRoot root(dialog(name));
            VLGuiLoadingBar bar(dialog(name), root);
            EXPECT_EQ(bar.bar(), nullptr) << name;
            bar.setProgress(0.5f);
            EXPECT_FLOAT_EQ(bar.progress(), 0.5f) << name;
            app.frame();
            const rentest::Frame frame = screentest::picture(std::string("bar_") + name);
            const bool hasTrough = std::string(name) == "Bar_Without_Bar";
            EXPECT_EQ(frame.count(barLeft, barRow - 4, barLeft + barWidth, barRow + 4,
                                  [](std::uint32_t p) { return brightness(p) < 400; }) > 1000,
                      hasTrough)
                << name << ": the trough";
        }
    });
}
