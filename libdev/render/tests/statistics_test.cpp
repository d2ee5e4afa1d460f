// Statistics and on-screen text: samples, the composed text and its levels, the numbers drawn
// with line glyphs, text styles and a font that cannot be made. Headless, read back.

#include "readback.hpp"

#include "render/camera.hpp"
#include "render/device.hpp"
#include "render/impl/devicei.hpp"
#include "render/statistics.hpp"
#include "render/viewportstate.hpp"

#include "devices/time.hpp"
#include "platform/gfx/faults.hpp"
#include "platform/gfx/trace.hpp"
#include "platform/registry/registry.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace gfx = platform::gfx;

namespace
{
void renderSwitch(const char* name, std::uint32_t value)
{
    platform::registry::setDword(platform::registry::Hive::currentUser, "Software\\Skarnel Ltd.\\Environment\\Render",
                                 name, value);
}

class RenStatisticsTest : public ::testing::Test
{
protected:
    void SetUp() override { gfx::Faults::instance().reset(); }
    void TearDown() override
    {
        gfx::Trace::instance().enable(false);
        pDevice_.reset();
        renderSwitch("stats shown", 0);
        renderSwitch("stats display level", 0);
    }

    RenDevice& device()
    {
        if (!pDevice_)
        {
            pDevice_ = std::make_unique<RenDevice>(nullptr, true, 640, 480);
            pDevice_->setBackgroundColour(RenColour::black());
        }
        return *pDevice_;
    }
    RenStatistics& statistics() { return *device().statistics(); }

    void frame()
    {
        ASSERT_TRUE(device().startFrame());
        device().startViewport(state_, camera_);
        device().endViewport(state_, camera_);
        device().endFrame();
    }
    // Frames until the device clock has moved on by the time (at most 100,000 frames).
    void framesFor(double seconds)
    {
        const double start = DevTime::instance().time();
        for (int i = 0; i < 100000 && DevTime::instance().time() - start < seconds; ++i)
            frame();
    }

    std::unique_ptr<RenDevice> pDevice_;
    RenViewportState state_;
    RenPerspectiveCamera camera_;
};

// Yellow-ish pixels (red and green up, blue low) in a rectangle of the frame.
int inked(const rentest::Frame& frame, std::uint32_t x0, std::uint32_t y0, std::uint32_t x1, std::uint32_t y1)
{
    return frame.count(x0, y0, x1, y1, [](std::uint32_t p) {
        return (p >> 16 & 0xFF) > 100 && (p >> 8 & 0xFF) > 100 && (p & 0xFF) < 60;
    });
}
} // namespace

TEST_F(RenStatisticsTest, StatsShownSwitchPutsTheFrameRateOnTheScreen)
{
    renderSwitch("stats shown", 1);
    EXPECT_TRUE(statistics().isShown());
    EXPECT_DOUBLE_EQ(statistics().sampleInterval(), 0.333);
    framesFor(0.4);
    const std::string text = statistics().text().c_str();
    EXPECT_EQ(text.rfind("Frame rate=", 0), 0u) << text;
    EXPECT_NE(text.find("TPS="), std::string::npos) << text;
    EXPECT_NE(text.find("Render Passes=1\n"), std::string::npos) << text;
    EXPECT_GT(statistics().framesPerSecond(), 0.0);
    // The text is drawn from the top-left corner: its first line is there.
    const rentest::Frame picture = rentest::readBack();
    EXPECT_GT(inked(picture, 0, 0, 320, 20), 50);
    EXPECT_EQ(inked(picture, 0, 200, 640, 480), 0);
}

TEST_F(RenStatisticsTest, DisplayLevelTwoShowsEveryAccumulator)
{
    renderSwitch("stats shown", 1);
    renderSwitch("stats display level", 2);
    statistics().setSampleInterval(0.001);
    framesFor(0.01);
    const std::string text = statistics().text().c_str();
    const char* names[] = {"Frame rate=", "TPS=", "cycle time=", "frame time=", "polys=", "TTFs=", "STFs=", "SWTs=",
                           "TexChngs=", "MatChngs=", "ABlendChngs=", "CullChngs=", "DIPs=", "Polys/DIP=",
                           "Batched Tris=", "Batched DIPs=", "Tris/Batch DIP=", "IdxBuffChngs=", "VtxBuffChngs=",
                           "Post-Sorted Items=", "Render Passes=", "DX polygon time=", "RenMesh time="};
    std::size_t at = 0;
    for (const char* name : names)
    {
        const std::size_t found = text.find(name, at);
        ASSERT_NE(found, std::string::npos) << name << " in order in " << text;
        at = found;
    }
    // Hidden: no statistics text, and the frame's text is only what was written to out.
    statistics().hide();
    EXPECT_EQ(statistics().text(), "");
    gfx::Trace::instance().clear();
    gfx::Trace::instance().enable(true);
    framesFor(0.01);
    EXPECT_EQ(gfx::Trace::instance().count("drawText"), 0u);
    device().out() << "abc";
    frame();
    EXPECT_EQ(gfx::Trace::instance().count("drawText 3"), 1u);
}

TEST_F(RenStatisticsTest, ReferenceValuesFreezeWhileShown)
{
    RenStatistics& s = statistics();
    s.setSampleInterval(0.001);
    RenTimeAccumulator accumulator(s, "test=%.1f (%.1f)\n", 1.0, 0);
    accumulator.setReferenceFlag(true);
    const auto sampleOf = [&](double perFrame) {
        for (int i = 0; i < 100000 && accumulator.value() != perFrame; ++i)
        {
            accumulator.add(perFrame);
            frame();
        }
        ASSERT_EQ(accumulator.value(), perFrame);
    };
    sampleOf(2.0);
    s.show();
    sampleOf(4.0);
    const std::string text = s.text().c_str();
    EXPECT_NE(text.find("test=4.0 (2.0)\n"), std::string::npos) << text;
    // A level above the display level is left out.
    RenTimeAccumulator deep(s, "deep=%.1f\n", 1.0, 1);
    sampleOf(5.0);
    EXPECT_EQ(std::string(s.text().c_str()).find("deep="), std::string::npos);
}

TEST_F(RenStatisticsTest, NumbersSitAboveTheTextInTheirViewport)
{
    RenStatistics& s = statistics();
    s.showNumbers(true, nullptr);
    EXPECT_TRUE(s.numbersShown());
    device().out() << "MMMM";
    frame();
    // Line height 2.6 x 0.015 of a view window 1 high on 480 pixels: the text starts at
    // ceil(480 x (0.01 + 2 x 0.039)) = 43.
    EXPECT_EQ(device().impl().statisticsTextOffset(), 43);
    const rentest::Frame picture = rentest::readBack();
    const int numbers = inked(picture, 0, 0, 640, 43);
    EXPECT_GT(numbers, 20); // "0.0" twice
    EXPECT_GT(inked(picture, 0, 43, 640, 70), 50);

    // Numbers of another viewport's state: none here, and the text at the top.
    RenViewportState other;
    s.showNumbers(true, &other);
    device().out() << "MMMM";
    frame();
    EXPECT_EQ(device().impl().statisticsTextOffset(), 0);
    EXPECT_EQ(inked(rentest::readBack(), 0, 30, 640, 70), 0);

    s.showNumbers(false, nullptr);
    EXPECT_FALSE(s.numbersShown());
    frame();
    EXPECT_EQ(inked(rentest::readBack(), 0, 0, 640, 480), 0);
}

TEST_F(RenStatisticsTest, FontThatCannotBeMadeLeavesTheTextOut)
{
    RenDevice& d = device();
    gfx::Trace::instance().clear();
    gfx::Trace::instance().enable(true);
    gfx::Faults::instance().failResourceCreations(1);
    d.out() << "MMMM";
    frame();
    EXPECT_EQ(gfx::Trace::instance().count("drawText"), 0u);
    EXPECT_EQ(inked(rentest::readBack(), 0, 0, 640, 480), 0);
    d.out() << "MMMM";
    frame();
    EXPECT_EQ(gfx::Trace::instance().count("present"), 2u);
}

TEST_F(RenStatisticsTest, ShadowAndOutlineStylesDrawTheTextTwiceAndNineTimes)
{
    // The style is read once per process: each style in a process of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const std::uint32_t style : {0u, 1u, 2u})
        EXPECT_EXIT(
            {
                renderSwitch("text style (0=normal, 1=shadow, 2=outline)", style);
                renderSwitch("shadow font blue", 255);
                gfx::Trace::instance().enable(true);
                device().out() << "M";
                frame();
                const std::size_t draws = gfx::Trace::instance().count("drawText");
                // The shadow is blue, one pixel down and right of the yellow text.
                const rentest::Frame picture = rentest::readBack();
                int blue = 0;
                for (std::uint32_t y = 0; y < 30; ++y)
                    for (std::uint32_t x = 0; x < 30; ++x)
                        blue += (picture.at(x, y) & 0xFF) > 150 && (picture.at(x, y) >> 16 & 0xFF) < 60;
                // No exit-time leak scan in the child: under LeakSanitizer it crashes on the GL driver's
                // thread-local blocks after the shadow style's draw.
                std::_Exit(int(draws * 10 + (blue > 0 ? 1 : 0)));
            },
            ::testing::ExitedWithCode(style == 0 ? 10 : style == 1 ? 21 : 91), "")
            << "style " << style;
}

TEST_F(RenStatisticsTest, TimeBarsShowTheLastFrameAlongTheTopWithAMarkAtTheTargetRate)
{
    RenStatistics& s = statistics();
    EXPECT_DOUBLE_EQ(s.targetRate(), 30.0);
    EXPECT_FALSE(s.timeBarsOn());
    EXPECT_DOUBLE_EQ(s.timeBarsSpan(), 2.0 / 30.0);
    for (const double ignored : {0.0, -5.0})
    {
        s.setTargetRates(ignored);
        EXPECT_DOUBLE_EQ(s.targetRate(), 30.0) << ignored;
    }
    frame();
    EXPECT_EQ(inked(rentest::readBack(), 0, 0, 640, 14), 0);
    EXPECT_GE(s.lastFrameTime(), 0.0);

    // A span of 0.1 s and a target of 20 Hz: the mark at half the width.
    s.setTargetRates(20.0);
    s.setTimeBars(true, 0.1);
    EXPECT_TRUE(s.timeBarsOn());
    frame();
    EXPECT_GT(s.lastCycleTime(), 0.0);
    rentest::Frame picture = rentest::readBack();
    EXPECT_EQ(inked(picture, 319, 0, 321, 14), 28) << "the mark, 2 pixels wide and 14 high";
    EXPECT_EQ(inked(picture, 0, 2, 1, 6), 4) << "the cycle time: a pixel at least";
    EXPECT_EQ(inked(picture, 0, 8, 1, 12), 4) << "the frame time";
    EXPECT_EQ(inked(picture, 0, 6, 300, 8), 0) << "between the bars";
    EXPECT_EQ(inked(picture, 0, 14, 640, 480), 0);

    // Times far beyond the span fill the width; the mark stops at the edge.
    s.setTimeBars(true, 1e-9);
    frame();
    picture = rentest::readBack();
    EXPECT_EQ(inked(picture, 0, 2, 640, 6), 640 * 4);
    EXPECT_EQ(inked(picture, 0, 8, 640, 12), 640 * 4);
    EXPECT_EQ(inked(picture, 639, 0, 640, 14), 14);

    s.setTimeBars(false, 0.0);
    frame();
    EXPECT_EQ(inked(rentest::readBack(), 0, 0, 640, 480), 0);
}
