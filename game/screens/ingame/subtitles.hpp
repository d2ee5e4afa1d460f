#pragma once
// VLGuiSubtitles: the subtitles of a playing conversation, as its elements use them: a spoken
// line takes the next block of the subtitle file and shows it over the line's length; the
// conversation updates the text once a frame, or stops it while it is cut short.

#include <cstdint>
#include <iosfwd>
#include <memory>

class SysPathName;
class VLGuiDialogItemData;
class VLGuiScaffoldRootBase;
class VLGuiSubtitlesImpl;

class VLGuiSubtitles
{
public:
    VLGuiSubtitles(const SysPathName& path, const VLGuiScaffoldRootBase& root, const VLGuiDialogItemData& textItem);
    ~VLGuiSubtitles();
    VLGuiSubtitles(const VLGuiSubtitles&) = delete;
    VLGuiSubtitles& operator=(const VLGuiSubtitles&) = delete;

    // Stops the phrase shown; moves to the next block once the current one has been shown.
    void prepareNextPhrase();
    // Shows the current block over the seconds behind the speaker's name; nothing once every
    // block is done.
    void speak(double duration, std::uint32_t speakerStringId, std::int32_t race);
    void stop();
    void update();

    const VLGuiSubtitlesImpl& sequencer() const { return *pImpl_; }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiSubtitles& subtitles);

private:
    std::unique_ptr<VLGuiSubtitlesImpl> pImpl_;
};
