#pragma once
// CD audio, in place of the system's "cdaudio" device.
//
// Promises, in the words of the CD player:
// - No CD drive exists on these machines: opening fails (cdErrorNoDevice), as it does on a machine
//   without a drive, and cdDeviceExists() is false.
// - A test may insert a scripted disc: a list of track lengths. The device then opens, answers
//   the status queries from the script, records every play command, and plays until the script
//   is told that the stretch has finished (finishScriptedCdPlay); the caller passes the completion
//   on to whoever would have received the notification.
// - Positions use the tracks, minutes, seconds, frames format (cdTmsf), track lengths the
//   minutes, seconds, frames format (cdMsf); tracks count from 1.
// - Modes use the system's numbers: 524 not ready, 525 stopped, 526 playing, 530 door open.
// Main thread only.

#include <cstdint>
#include <string>
#include <vector>

namespace platform::audio
{

enum CdMode : std::uint32_t
{
    cdModeNotReady = 524,
    cdModeStopped = 525,
    cdModePlaying = 526,
    cdModeOpen = 530
};

enum CdError : int
{
    cdErrorNone = 0,
    cdErrorNoDevice = 275,
    cdErrorBadDevice = 257,
    cdErrorOutOfRange = 282,
    cdErrorHardware = 262
};

constexpr std::uint32_t cdTmsf(int track, int minutes, int seconds, int frames)
{
    return static_cast<std::uint32_t>(track & 0xff) | static_cast<std::uint32_t>(minutes & 0xff) << 8 |
           static_cast<std::uint32_t>(seconds & 0xff) << 16 | static_cast<std::uint32_t>(frames & 0xff) << 24;
}

constexpr std::uint32_t cdMsf(int minutes, int seconds, int frames)
{
    return static_cast<std::uint32_t>(minutes & 0xff) | static_cast<std::uint32_t>(seconds & 0xff) << 8 |
           static_cast<std::uint32_t>(frames & 0xff) << 16;
}

// Every operation returns an error code, 0 for success.
int cdOpen(std::uint32_t* pDeviceId);
int cdClose(std::uint32_t deviceId);
int cdSetTimeFormatTmsf(std::uint32_t deviceId);
int cdTrackCount(std::uint32_t deviceId, std::uint32_t* pCount);
int cdMode(std::uint32_t deviceId, std::uint32_t* pMode);
int cdMediaPresent(std::uint32_t deviceId, bool* pPresent);
int cdCurrentTrack(std::uint32_t deviceId, std::uint32_t* pTrack);
// The length of a track as cdMsf.
int cdTrackLength(std::uint32_t deviceId, std::uint32_t track, std::uint32_t* pLength);
// Plays from one position to another (cdTmsf).
int cdPlay(std::uint32_t deviceId, std::uint32_t from, std::uint32_t to);
int cdStop(std::uint32_t deviceId);
std::string cdErrorText(int error);

bool cdDeviceExists();

// The scripted disc of the CD player's tests.
struct ScriptedCd
{
    std::vector<int> trackSeconds;
    bool failTimeFormat = false;
    bool failPlay = false;
};

struct CdPlayCommand
{
    std::uint32_t from = 0;
    std::uint32_t to = 0;
};

void insertScriptedCd(const ScriptedCd& disc);
void removeScriptedCd();
const std::vector<CdPlayCommand>& scriptedCdPlays();
// The drive reached the end of the stretch it played: its mode becomes stopped.
void finishScriptedCdPlay();
bool scriptedCdIsOpen();

} // namespace platform::audio
