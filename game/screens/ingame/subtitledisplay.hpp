#pragma once
// VLGuiSubtitleDisplay: the line of subtitles on the subtitle overlay, at its text item. With a
// prefix (the speaker's name in the race's colour) a line shows as the text of the format id with
// the prefix as argument 1 and the line as argument 2; without one as the line itself.

#include <cstdint>
#include <memory>
#include <string_view>

class VLGuiDialogItemData;
class VLGuiDialogText;
class VLGuiScaffoldRootBase;
class VLGuiSubtitleDisplayImpl;

class VLGuiSubtitleDisplay
{
public:
    VLGuiSubtitleDisplay(const VLGuiScaffoldRootBase& root, const VLGuiDialogItemData& textItem, std::uint32_t formatId);
    ~VLGuiSubtitleDisplay();
    VLGuiSubtitleDisplay(const VLGuiSubtitleDisplay&) = delete;
    VLGuiSubtitleDisplay& operator=(const VLGuiSubtitleDisplay&) = delete;

    void setPrefix(std::string_view prefix);
    bool hasPrefix() const;
    void showLine(std::string_view line);
    void clear();
    const VLGuiDialogText& text() const;

private:
    std::unique_ptr<VLGuiSubtitleDisplayImpl> pImpl_;
};
