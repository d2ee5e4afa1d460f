#pragma once
// VLGuiFrameDumper: continuous screen captures for making films. Home held with Shift, Ctrl and
// Alt starts a series; from then on every frame is captured into the "screenshots" folder of the
// user's data folder as "vl2" + the series letter + the frame number of at least four digits +
// ".tga" (vl2A0001.tga first); End stops it, and the next series takes the next letter, up to 'Z',
// which later series then reuse. The keys are read from the live keyboard, not the recorder.
// checkKeys runs in the per-frame update after the scene is drawn, dumpFrame at its end (also
// while the device is lost). Main thread only.

#include "containers/string.hpp"

#include <iosfwd>

class VLGuiFrameDumper
{
public:
    static VLGuiFrameDumper& instance();
    VLGuiFrameDumper(const VLGuiFrameDumper&) = delete;
    VLGuiFrameDumper& operator=(const VLGuiFrameDumper&) = delete;

    void checkKeys();
    void dumpFrame();
    // The name of the next capture, without its folder.
    string fileName() const;
    // The name of that frame of that series.
    static string fileName(char seriesLetter, int frameNumber);

    bool isDumping() const { return !stopped_; }
    char seriesLetter() const { return seriesLetter_; }
    int frameNumber() const { return frameNumber_; }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiFrameDumper& dumper);

private:
    VLGuiFrameDumper() = default;

    bool stopped_ = true;
    char seriesLetter_ = 'A';
    int frameNumber_ = 1;
};
