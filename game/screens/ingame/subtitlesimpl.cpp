/*
 * Steps through the script's blocks by world time and writes the current line to the display.
 * start sets the line index, interval and first due time, update moves them on, and stop clears
 * the text but keeps the block index. nextBlock is a separate call, so a phrase that was cut short
 * keeps its block until then.
 */
#include "game/screens/ingame/subtitlesimpl.hpp"

#include "game/screens/ingame/subtitledisplay.hpp"
#include "game/screens/ingame/subtitlescript.hpp"

#include "game/data/race.hpp"
#include "gui/resourcestring.hpp"
#include "world/manager.hpp"

VLGuiSubtitlesImpl::VLGuiSubtitlesImpl(const SysPathName& path, const VLGuiScaffoldRootBase& root,
                                       const VLGuiDialogItemData& textItem)
    : pDisplay_(std::make_unique<VLGuiSubtitleDisplay>(root, textItem, formatId)),
      pScript_(std::make_unique<VLGuiSubtitleScript>(path)), path_(path)
{
}

VLGuiSubtitlesImpl::~VLGuiSubtitlesImpl() = default;

bool VLGuiSubtitlesImpl::allBlocksDone() const
{
    return blockIndex_ >= pScript_->nBlocks();
}

void VLGuiSubtitlesImpl::start(double duration, std::uint32_t speakerStringId, std::int32_t race)
{
    lineIndex_ = 0;
    if (!allBlocksDone() && !pScript_->block(blockIndex_).empty())
    {
        // Three lines over 6 seconds get 2 seconds each. The empty test above keeps this from
        // dividing by zero.
        lineInterval_ = duration / double(pScript_->block(blockIndex_).size());
        nextLineTime_ = W4dManager::instance().time() + lineInterval_;
        const string colour = race >= 0 && race <= 8 ? raceColourMarkup(static_cast<VLPhysRace>(race)) : string();
        const string prefix = colour +
                              GuiResourceString(speakerStringId).text() + "<colour:off>";
        pDisplay_->setPrefix(prefix.view());
        showing_ = true;
        showLine();
    }
    // Set even when the block had no lines to show, so that the next phrase moves past it.
    blockUsed_ = true;
}

void VLGuiSubtitlesImpl::update()
{
    if (!showing_ || W4dManager::instance().time() < nextLineTime_)
        return;
    ++lineIndex_;
    if (lineIndex_ >= pScript_->block(blockIndex_).size())
    {
        stop();
        return;
    }
    showLine();
    // Counted from the due time and not from now, so one late frame does not delay the lines after
    // it.
    nextLineTime_ += lineInterval_;
}

void VLGuiSubtitlesImpl::stop()
{
    pDisplay_->clear();
    showing_ = false;
}

void VLGuiSubtitlesImpl::nextBlock()
{
    ++blockIndex_;
    blockUsed_ = false;
}

void VLGuiSubtitlesImpl::showLine()
{
    pDisplay_->showLine(pScript_->block(blockIndex_)[lineIndex_].view());
}
