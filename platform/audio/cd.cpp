/*
 * Simulates a CD drive from one process-wide record: the scripted disc, the open flag, the mode,
 * the current track and the list of accepted plays. The device calls read or change that record
 * and touch no hardware. A disc has to be inserted before cdOpen succeeds, and the calls that take
 * a device id fail with cdErrorBadDevice unless the device is open and the id matches. No time
 * passes here: the mode stays playing until a stop, a finish, a reopen or a new disc sets it back.
 */
#include "platform/audio/cd.hpp"

#include <optional>

namespace platform::audio
{
namespace
{
constexpr std::uint32_t kDeviceId = 1;

struct CdState
{
    std::optional<ScriptedCd> disc;
    bool open = false;
    std::uint32_t mode = cdModeStopped;
    std::uint32_t currentTrack = 1;
    std::vector<CdPlayCommand> plays;
};

CdState& cd()
{
    static CdState state;
    return state;
}

// Callers depend on this check before they dereference disc: open turns true only while a disc is
// in, and removeScriptedCd clears both together.
bool isOpenDevice(std::uint32_t deviceId)
{
    return cd().open && deviceId == kDeviceId;
}
} // namespace

int cdOpen(std::uint32_t* pDeviceId)
{
    CdState& state = cd();
    if (!state.disc)
        return cdErrorNoDevice;
    state.open = true;
    state.mode = cdModeStopped;
    *pDeviceId = kDeviceId;
    return cdErrorNone;
}

int cdClose(std::uint32_t deviceId)
{
    if (!isOpenDevice(deviceId))
        return cdErrorBadDevice;
    cd().open = false;
    return cdErrorNone;
}

int cdSetTimeFormatTmsf(std::uint32_t deviceId)
{
    if (!isOpenDevice(deviceId))
        return cdErrorBadDevice;
    return cd().disc->failTimeFormat ? cdErrorHardware : cdErrorNone;
}

int cdTrackCount(std::uint32_t deviceId, std::uint32_t* pCount)
{
    if (!isOpenDevice(deviceId))
        return cdErrorBadDevice;
    *pCount = static_cast<std::uint32_t>(cd().disc->trackSeconds.size());
    return cdErrorNone;
}

int cdMode(std::uint32_t deviceId, std::uint32_t* pMode)
{
    if (!isOpenDevice(deviceId))
        return cdErrorBadDevice;
    *pMode = cd().mode;
    return cdErrorNone;
}

int cdMediaPresent(std::uint32_t deviceId, bool* pPresent)
{
    if (!isOpenDevice(deviceId))
        return cdErrorBadDevice;
    *pPresent = !cd().disc->trackSeconds.empty();
    // An empty track list stands for a drive without a disc: cdOpen still succeeds, but no media
    // is reported.
    return cdErrorNone;
}

int cdCurrentTrack(std::uint32_t deviceId, std::uint32_t* pTrack)
{
    if (!isOpenDevice(deviceId))
        return cdErrorBadDevice;
    *pTrack = cd().currentTrack;
    return cdErrorNone;
}

int cdTrackLength(std::uint32_t deviceId, std::uint32_t track, std::uint32_t* pLength)
{
    if (!isOpenDevice(deviceId))
        return cdErrorBadDevice;
    const std::vector<int>& seconds = cd().disc->trackSeconds;
    // Refusing 0 also keeps track - 1 from wrapping. Track 2 of {65, 130} is 130 seconds, so the
    // result is 2 minutes, 10 seconds, 0 frames.
    if (track < 1 || track > seconds.size())
        return cdErrorOutOfRange;
    const int length = seconds[track - 1];
    *pLength = cdMsf(length / 60, length % 60, 0);
    return cdErrorNone;
}

int cdPlay(std::uint32_t deviceId, std::uint32_t from, std::uint32_t to)
{
    if (!isOpenDevice(deviceId))
        return cdErrorBadDevice;
    CdState& state = cd();
    // cdTmsf keeps the track in the low byte, so cdTmsf(2, 0, 0, 0) gives 2. The end position is
    // recorded without a check.
    const std::uint32_t track = from & 0xff;
    // A scripted failure wins over a bad track, and either refusal returns before the play list,
    // track or mode changes.
    if (state.disc->failPlay || track < 1 || track > state.disc->trackSeconds.size())
        return state.disc->failPlay ? cdErrorHardware : cdErrorOutOfRange;
    state.plays.push_back({from, to});
    state.currentTrack = track;
    state.mode = cdModePlaying;
    return cdErrorNone;
}

int cdStop(std::uint32_t deviceId)
{
    if (!isOpenDevice(deviceId))
        return cdErrorBadDevice;
    cd().mode = cdModeStopped;
    return cdErrorNone;
}

std::string cdErrorText(int error)
{
    switch (error)
    {
    case cdErrorNone:
        return "The specified command was carried out.";
    case cdErrorNoDevice:
        return "There is no CD audio device.";
    case cdErrorBadDevice:
        return "The CD audio device is not open.";
    case cdErrorOutOfRange:
        return "The position is beyond the end of the disc.";
    // Covers cdErrorHardware and every code not listed above.
    default:
        return "The CD audio device failed.";
    }
}

bool cdDeviceExists()
{
    return cd().disc.has_value();
}

void insertScriptedCd(const ScriptedCd& disc)
{
    CdState& state = cd();
    state.disc = disc;
    state.plays.clear();
    state.mode = cdModeStopped;
    state.currentTrack = 1;
}

void removeScriptedCd()
{
    CdState& state = cd();
    state.disc.reset();
    state.open = false;
    state.plays.clear();
}

// The reference is to the live list: later plays appear in it, and inserting or removing a disc
// empties it.
const std::vector<CdPlayCommand>& scriptedCdPlays()
{
    return cd().plays;
}

void finishScriptedCdPlay()
{
    cd().mode = cdModeStopped;
}

bool scriptedCdIsOpen()
{
    return cd().open;
}

} // namespace platform::audio
