// The library movie's frames copied on this thread while the library's decoding thread writes
// them: free of the graphics and sound libraries, so that it runs under ThreadSanitizer.

#include "movies/directshowmovie.hpp"

#include "moviedll/directshowinterface.hpp"
#include "testsupport/tool.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

TEST(FlicLibraryFrame, CopiedWhileTheLibraryDecodesWithinTheSurfacesSize)
{
    ASSERT_TRUE(testsupport::makeMovie("stripes.avi", "color=c=0x204080:s=48x24:r=50:d=0.5"));
    FlicIDirectShowMovieImpl* pMovie =
        FlicDirectShowInterface::createDirectShowMovie("stripes.avi", MOVIE_PIXEL_FORMAT_BGRA);
    ASSERT_NE(pMovie, nullptr);

    // A surface narrower and taller than the film, with a pitch wider than its rows.
    const std::uint32_t width = 40;
    const std::uint32_t height = 30;
    const std::int32_t pitch = 48 * 4;
    std::vector<std::uint32_t> surface(std::size_t(pitch / 4) * height, 0xDEADBEEF);
    int copies = 0;
    for (int i = 0; i < 1000 && !pMovie->reachedEndOfMovie(); ++i)
    {
        if (pMovie->hadAnUpdate())
        {
            flicCopyLibraryFrame(pMovie, surface.data(), pitch, width, height, 4);
            EXPECT_FALSE(pMovie->hadAnUpdate());
            ++copies;
        }
        pMovie->checkMovieStatus();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(pMovie->reachedEndOfMovie());
    EXPECT_GT(copies, 0);
    for (std::uint32_t y = 0; y < height; ++y)
        for (std::uint32_t x = 0; x < 48; ++x)
        {
            const std::uint32_t expected = x < width && y < 24 ? 0xFF204080u : 0xDEADBEEFu;
            ASSERT_EQ(surface[y * 48 + x], expected) << x << "," << y;
        }

    // Pixels of another size are not copied.
    std::vector<std::uint16_t> narrow(48 * 24, 0);
    flicCopyLibraryFrame(pMovie, narrow.data(), 48 * 2, 48, 24, 2);
    EXPECT_EQ(narrow[0], 0);
    FlicDirectShowInterface::deleteDirectShowMovie(pMovie);
}
