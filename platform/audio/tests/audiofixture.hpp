#pragma once
// Helpers of the sound tests: tones written with libsndfile, and runs of a test in a child process
// whose OpenAL Soft output is its wave writer, measured afterwards.

#include <string>

namespace platform::audio::test
{
// A sine tone in the working folder, the same in every channel; format as libsndfile names it
// (SF_FORMAT_WAV | SF_FORMAT_PCM_16).
std::string writeTone(const std::string& name, int format, double seconds, int rate = 22050, int channels = 1,
                      double frequency = 1000.0);

// The root mean square of each channel (a mono file's in both) and the zero crossings a second
// of the audible part of left plus right.
struct Levels
{
    double left = 0;
    double right = 0;
    int crossingsPerSecond = 0;
};
Levels levelsOf(const std::string& waveFile);

// Runs the test "<suite>.<name>" of this program in a child process with childVariable=scenario
// in its environment and OpenAL Soft writing its output to a wave file, whose path it returns.
std::string renderToWave(const std::string& test, const std::string& childVariable, const std::string& scenario);
} // namespace platform::audio::test
