/*
 * Walks the simulated CD drive through one full session: no drive, a disc inserted, opened,
 * queried, played, finished, closed and removed. The steps share the drive's state, so their order
 * matters.
 */
#include "platform/audio/cd.hpp"

#include <gtest/gtest.h>

namespace au = platform::audio;

TEST(AudioCd, NoDriveUnlessAScriptedDiscIsIn)
{
    std::uint32_t id = 0;
    EXPECT_FALSE(au::cdDeviceExists());
    EXPECT_EQ(au::cdOpen(&id), au::cdErrorNoDevice);

    au::insertScriptedCd({{65, 130}});
    ASSERT_EQ(au::cdOpen(&id), au::cdErrorNone);
    EXPECT_EQ(au::cdSetTimeFormatTmsf(id), au::cdErrorNone);
    std::uint32_t value = 0;
    EXPECT_EQ(au::cdTrackCount(id, &value), 0);
    EXPECT_EQ(value, 2u);
    EXPECT_EQ(au::cdTrackLength(id, 2, &value), 0);
    // The second track's 130 seconds split into 2 minutes and 10 seconds.
    EXPECT_EQ(value, au::cdMsf(2, 10, 0));
    EXPECT_EQ(au::cdTrackLength(id, 3, &value), au::cdErrorOutOfRange);
    EXPECT_EQ(au::cdPlay(id, au::cdTmsf(2, 0, 0, 0), au::cdTmsf(2, 2, 10, 0)), 0);
    EXPECT_EQ(au::cdMode(id, &value), 0);
    EXPECT_EQ(value, au::cdModePlaying);
    EXPECT_EQ(au::cdCurrentTrack(id, &value), 0);
    EXPECT_EQ(value, 2u);
    ASSERT_EQ(au::scriptedCdPlays().size(), 1u);
    EXPECT_EQ(au::scriptedCdPlays()[0].to, au::cdTmsf(2, 2, 10, 0));
    au::finishScriptedCdPlay();
    au::cdMode(id, &value);
    EXPECT_EQ(value, au::cdModeStopped);
    EXPECT_EQ(au::cdClose(id), 0);
    // The old id stops working once the device is closed, even though the disc is still in.
    EXPECT_EQ(au::cdMode(id, &value), au::cdErrorBadDevice);
    // The disc is process-wide state, so it is taken out for other tests that expect no drive.
    au::removeScriptedCd();
    EXPECT_FALSE(au::cdDeviceExists());
}
