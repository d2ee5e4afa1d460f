#pragma once
// The asset tool's progress: a reporter that, while installed as the current progress reporter,
// shows two lines of text and a percentage on the tool's render device.
//
// One reporter family per program: install makes the reporter (once) and makes it current, saving
// the reporter that was current; remove puts that one back. When something else has become current
// in between, remove leaves the tool's reporter alone and the family never installs again.

#include "base/progressreporter.hpp"

#include "containers/string.hpp"

#include <iosfwd>
#include <memory>

class RenCamera;
class RenDevice;

class AssetToolProgressDisplay
{
public:
    AssetToolProgressDisplay(RenDevice& device, const RenCamera& camera);

    // The first line, and the second (the file being worked on).
    const string& text() const { return text_; }
    void text(const string& text) { text_ = text; }
    const string& file() const { return file_; }
    void file(const string& file) { file_ = file; }
    float percent() const { return percent_; }
    void percent(float percent) { percent_ = percent; }

    // One frame showing the lines; nothing when the device cannot start a frame.
    void draw();

    friend std::ostream& operator<<(std::ostream& out, const AssetToolProgressDisplay& display);

private:
    string text_;
    string file_;
    RenDevice& device_;
    float percent_ = 0.0f;
    const RenCamera& camera_;
};

class AssetToolProgressReporter : public BaseProgressReporter
{
public:
    // The device shows the display; the camera's projection is used for its viewport.
    static AssetToolProgressReporter* install(const char* pTitle, RenDevice& device, const RenCamera& camera);
    static void remove();

    ~AssetToolProgressReporter() override;

    // Level 3: a text starting with "Loading" is the first line, any other the second. Other levels
    // go to the reporter that was current before, or, without one, to the second line.
    void information(const char* pText, int level) override;

    AssetToolProgressDisplay& display() { return *pDisplay_; }

    friend std::ostream& operator<<(std::ostream& out, const AssetToolProgressReporter& reporter);

protected:
    // Draws at 99.99 % or more, or when the percentage moved by more than 25 since the last draw;
    // asks to be called again after another tenth.
    float doReport(float position) override;
    // Draws when at least 0.2 s passed since the last refresh draw.
    void doRefresh() override;

private:
    AssetToolProgressReporter(RenDevice& device, const RenCamera& camera);

    std::unique_ptr<AssetToolProgressDisplay> pDisplay_;
};
