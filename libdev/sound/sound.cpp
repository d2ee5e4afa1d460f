/*
 * Opens the sound output and supplies the helpers that other sound code leans on. Opening by
 * quality searches a provider list that is filled once and kept in one state object; the quality
 * only selects a provider name, and the index found goes to openSoundDeviceWithProvider. File
 * names pass the confinement check in sndDataFile before the resolver sees them, and format
 * detection opens just what that returns. The axis convention and the set of warned keys are
 * function statics too, so they last until the program ends.
 */
#include "sound/sound.hpp"

#include "sound/device.hpp"

#include "base/usererror.hpp"
#include "maths/coordsystem.hpp"
#include "platform/audio/audio.hpp"
#include "system/pathname.hpp"
#include "system/pathresolver.hpp"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace
{
struct SoundSystemState
{
    bool started = false;
    string redistDirectory;
    // The 3D providers in enumeration order, filled at the first device request.
    bool enumerated = false;
    std::vector<std::pair<std::string, int>> providers;
};

// Built at the first call, so a caller that runs during static initialisation still finds it
// constructed.
SoundSystemState& soundSystem()
{
    static SoundSystemState state;
    return state;
}

// Indexed by quality 0 to 2 and compared as whole strings with the provider names, so one
// differing character makes that quality impossible to open.
const char* const qualityProviders[] = {"DirectSound3D 7+ Software - Full HRTF",
                                        "DirectSound3D 7+ Software - Light HRTF",
                                        "DirectSound3D 7+ Software - Pan and Volume"};
} // namespace

std::ostream& operator<<(std::ostream& out, SndSoundFormat format)
{
    static const char* const names[] = {"WAV_PCM", "WAV_ADPCM", "MP3", "UNKNOWN"};
    return out << (format >= WAV_PCM && format <= UNKNOWN ? names[format] : "?");
}

std::ostream& operator<<(std::ostream& out, SndSampleKind kind)
{
    static const char* const names[] = {"SAMPLE", "STREAM", "SAMPLE_3D"};
    return out << (kind >= SAMPLE && kind <= SAMPLE_3D ? names[kind] : "?");
}

std::ostream& operator<<(std::ostream& out, SndSpatialType type)
{
    static const char* const names[] = {"POINT", "FAKE_POINT", "FAKE_AMBIENT_POINT"};
    return out << (type >= POINT && type <= FAKE_AMBIENT_POINT ? names[type] : "?");
}

void startSoundSystem(const SysPathName& redistDirectory)
{
    SoundSystemState& state = soundSystem();
    state.started = true;
    state.redistDirectory = redistDirectory.pathname();
}

SndDevice* openSoundDevice(const void* pWindow, int quality)
{
    if (quality < 0 || quality > 2)
        return nullptr;
    SoundSystemState& state = soundSystem();
    if (!state.enumerated)
    {
        // The position in this list is the number that Device::open takes, so it is stored beside
        // the name.
        const auto& names = platform::audio::providerNames();
        for (std::size_t i = 0; i < names.size(); ++i)
            state.providers.emplace_back(names[i], static_cast<int>(i));
        state.enumerated = true;
    }
    for (const auto& [name, provider] : state.providers)
        if (name == qualityProviders[quality])
            return openSoundDeviceWithProvider(pWindow, provider);
    return nullptr;
}

SndDevice* openSoundDeviceWithProvider(const void*, int provider)
{
    std::unique_ptr<platform::audio::Device> pOutput = platform::audio::Device::open(provider);
    if (!pOutput)
        return nullptr;
    return new SndDevice(std::move(pOutput));
}

bool sndIsConfinedName(std::string_view name)
{
    if (name.empty() || name[0] == '/' || name[0] == '\\' || (name.size() > 1 && name[1] == ':'))
        return false;
    std::size_t start = 0;
    for (;;)
    {
        // At the last component find_first_of gives npos, which min turns into the length.
        // "a/../b" is cut into "a", ".." and "b" and refused at the second, though it would end
        // inside the root; "..a" passes, as only a whole component counts.
        const std::size_t end = std::min(name.find_first_of("/\\", start), name.size());
        if (name.substr(start, end - start) == "..")
            return false;
        if (end == name.size())
            return true;
        start = end + 1;
    }
}

std::filesystem::path sndDataFile(const SysPathName& path)
{
    if (!sndIsConfinedName(path.pathname()))
        return {};
    return SysPathResolver::instance().resolve(path.pathname());
}

SndSoundFormat sndDetectFormat(const SysPathName& path)
{
    std::string extension = std::filesystem::path(std::string(path.filename())).extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const std::filesystem::path file = sndDataFile(path);
    if (file.empty() || (extension != ".mp3" && extension != ".wav"))
        return UNKNOWN;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return UNKNOWN;
    unsigned char head[24] = {};
    if (extension == ".mp3")
    {
        if (!in.read(reinterpret_cast<char*>(head), 4))
            return UNKNOWN;
        // The first byte is the lowest, so bits 13 and 14 are bits 5 and 6 of the second byte. FF
        // FB has all three bits; "ID" (49 44) lacks bit 13, so a file that starts with an ID3 tag
        // is UNKNOWN.
        const std::uint32_t word = head[0] | head[1] << 8 | head[2] << 16 | static_cast<std::uint32_t>(head[3]) << 24;
        const bool frame = (word & 1u) && (word & (1u << 13)) && (word & (1u << 14));
        return frame ? MP3 : UNKNOWN;
    }
    if (!in.read(reinterpret_cast<char*>(head), 24))
        return UNKNOWN;
    // The "fmt " chunk must come first; only then do bytes 20 and 21 hold the format tag.
    if (std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WAVE", 4) != 0 ||
        std::memcmp(head + 12, "fmt ", 4) != 0)
        return UNKNOWN;
    const int tag = head[20] | head[21] << 8;
    return tag == 1 ? WAV_PCM : tag == 17 ? WAV_ADPCM : UNKNOWN;
}

SndVector sndConvertAxes(float x, float y, float z)
{
    static const bool rightHanded = MexCoordSystem::instance().isRightHanded() != 0;
    return rightHanded ? SndVector{y, z, x} : SndVector{-y, z, x};
}

bool sndWarnOnce(std::string_view key, std::string_view text)
{
    static std::set<std::string, std::less<>> warned;
    if (warned.contains(key))
        return false;
    warned.emplace(key);
    BaseUserError& errors = BaseUserError::instance();
    errors.setErrorType(BaseUserError::WARNING);
    errors.stream() << text << std::endl;
    return true;
}

std::string sndShownPath(const SysPathName& path)
{
    std::string text(path.pathname().view());
    // Both separator styles give one text, so a warning key built from it is the same for either;
    // letter case is kept.
    std::replace(text.begin(), text.end(), '\\', '/');
    return text;
}
