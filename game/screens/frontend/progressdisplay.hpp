#pragma once
// VLGuiProgressDisplay: what a loading screen shows its progress on; the loading progress indicator
// owns one and hands it the progress, 0 to 1, at each redraw.

class VLGuiProgressDisplay
{
public:
    VLGuiProgressDisplay() = default;
    virtual ~VLGuiProgressDisplay() = default;
    VLGuiProgressDisplay(const VLGuiProgressDisplay&) = delete;
    VLGuiProgressDisplay& operator=(const VLGuiProgressDisplay&) = delete;

    virtual void setProgress(float fraction) = 0;
};
