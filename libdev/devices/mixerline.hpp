#pragma once
// DevMixerLine: the volume of one source line of the mixer (wave output, CD audio, line in,
// synthesizer). The lines are volumes of the game's own sound output, never the system's; each
// line puts back the volume it found when it is destroyed.

#include <cstdint>
#include <iosfwd>
#include <memory>

class DevMixerLineImpl;

class DevMixerLine
{
public:
    enum Kind : std::int32_t
    {
        NONE = 0,
        WAVE_OUT = 1,
        CD_AUDIO = 2,
        LINE_IN = 3,
        SYNTHESIZER = 4
    };

    explicit DevMixerLine(Kind kind);
    ~DevMixerLine();
    DevMixerLine(const DevMixerLine&) = delete;
    DevMixerLine& operator=(const DevMixerLine&) = delete;

    // The kind opened; NONE when the line did not open.
    Kind kind() const;
    // 0 to 1, from the first channel; 0 when not open.
    float volume() const;
    // Clamped to 0 to 1 (anything not at least 0, a not-a-number too, counts as 0).
    void setVolume(float fraction);

    friend std::ostream& operator<<(std::ostream& out, const DevMixerLine& line);

private:
    std::unique_ptr<DevMixerLineImpl> pImpl_;
};
