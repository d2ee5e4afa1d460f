#pragma once
// VLGuiSubtitlesImpl: the timed subtitles of a playing conversation. Each phrase shown takes the
// next block of the subtitle file: start spreads the block's lines evenly over the phrase's
// duration behind the speaker's name in the race's colour, update shows the next line when its
// world time has come (at most one a call) and clears the text after the last. Phrases beyond the
// last block show nothing.

#include "system/pathname.hpp"

#include <cstdint>
#include <memory>

class VLGuiDialogItemData;
class VLGuiScaffoldRootBase;
class VLGuiSubtitleDisplay;
class VLGuiSubtitleScript;

class VLGuiSubtitlesImpl
{
public:
    // The line format of the subtitles: argument 1 the speaker, argument 2 the line.
    static constexpr std::uint32_t formatId = 17065;

    VLGuiSubtitlesImpl(const SysPathName& path, const VLGuiScaffoldRootBase& root, const VLGuiDialogItemData& textItem);
    ~VLGuiSubtitlesImpl();
    VLGuiSubtitlesImpl(const VLGuiSubtitlesImpl&) = delete;
    VLGuiSubtitlesImpl& operator=(const VLGuiSubtitlesImpl&) = delete;

    bool isShowing() const { return showing_; }
    bool isBlockUsed() const { return blockUsed_; }
    bool allBlocksDone() const;
    // Shows the current block over the seconds, behind the speaker's name (a string id).
    void start(double duration, std::uint32_t speakerStringId, std::int32_t race);
    void update();
    void stop();
    void nextBlock();

    const VLGuiSubtitleDisplay& display() const { return *pDisplay_; }
    const VLGuiSubtitleScript& script() const { return *pScript_; }
    std::uint32_t blockIndex() const { return blockIndex_; }
    std::uint32_t lineIndex() const { return lineIndex_; }

private:
    void showLine();

    std::unique_ptr<VLGuiSubtitleDisplay> pDisplay_;
    std::unique_ptr<VLGuiSubtitleScript> pScript_;
    SysPathName path_;
    bool showing_ = false;
    double nextLineTime_ = 0.0;
    double lineInterval_ = 0.0;
    bool blockUsed_ = false;
    std::uint32_t blockIndex_ = 0;
    std::uint32_t lineIndex_ = 0;
};
