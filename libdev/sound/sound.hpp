#pragma once
// The sound system's kinds and free functions: start-up, opening the one sound device, format
// detection and the hand-over of world coordinates to the sound output.
//
// Sound file names come from data: they are found whatever the case of their letters and must stay
// inside the game root (the current folder). An absolute name or one with a ".." component is
// refused and treated as a file that cannot be read.

#include "containers/string.hpp"

#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>

class SndDevice;
class SysPathName;
class MexPoint3d;
class MexVec3;

enum SndSoundFormat : int
{
    WAV_PCM = 0,
    WAV_ADPCM = 1,
    MP3 = 2,
    UNKNOWN = 3
};

enum SndSampleKind : int
{
    SAMPLE = 0,
    STREAM = 1,
    SAMPLE_3D = 2
};

enum SndSpatialType : int
{
    POINT = 0,
    FAKE_POINT = 1,
    FAKE_AMBIENT_POINT = 2
};

std::ostream& operator<<(std::ostream& out, SndSoundFormat format);
std::ostream& operator<<(std::ostream& out, SndSampleKind kind);
std::ostream& operator<<(std::ostream& out, SndSpatialType type);

// Once, before any device is opened. The output needs no libraries from the data folder, so the
// directory is only kept for the debug print.
void startSoundSystem(const SysPathName& redistDirectory);

// Quality 0 "...Full HRTF", 1 "...Light HRTF", 2 "...Pan and Volume"; null for any other quality
// or when the device cannot be opened. The window is not needed on this platform.
SndDevice* openSoundDevice(const void* pWindow, int quality);
// The provider by its index in the enumeration; null when the output cannot be opened.
SndDevice* openSoundDeviceWithProvider(const void* pWindow, int provider);

SndSoundFormat sndDetectFormat(const SysPathName& path);

// The file behind a data path, found whatever the case; empty when the name leaves the game root.
std::filesystem::path sndDataFile(const SysPathName& path);
// True when the name is relative and has no ".." component.
bool sndIsConfinedName(std::string_view name);

// Writes a WARNING user error with the text (one line, without its newline) the first time a key
// is seen in the run; later calls with the same key write nothing. Returns whether it wrote.
bool sndWarnOnce(std::string_view key, std::string_view text);
// A data path as messages show it, with "/" between its components.
std::string sndShownPath(const SysPathName& path);

// A world point or vector as the sound output takes it: (-y, z, x) in the left-handed convention
// (the default), (y, z, x) in the right-handed one; the convention is read at the first call.
struct SndVector
{
    float x = 0;
    float y = 0;
    float z = 0;
};
SndVector sndConvertAxes(float x, float y, float z);
