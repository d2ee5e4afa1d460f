/*
 * Passes a conversation's calls on to the sequencer behind guards: a phrase is stopped or updated
 * while it shows, and a block is started or left behind while blocks remain.
 */
#include "game/screens/ingame/subtitles.hpp"

#include "game/screens/ingame/subtitlesimpl.hpp"

#include <ostream>

VLGuiSubtitles::VLGuiSubtitles(const SysPathName& path, const VLGuiScaffoldRootBase& root,
                               const VLGuiDialogItemData& textItem)
    : pImpl_(std::make_unique<VLGuiSubtitlesImpl>(path, root, textItem))
{
}

VLGuiSubtitles::~VLGuiSubtitles() = default;

void VLGuiSubtitles::prepareNextPhrase()
{
    stop();
    // A block that was never started stays current, so calling this twice before the next phrase
    // skips no text.
    if (!pImpl_->allBlocksDone() && pImpl_->isBlockUsed())
        pImpl_->nextBlock();
}

void VLGuiSubtitles::speak(double duration, std::uint32_t speakerStringId, std::int32_t race)
{
    // Speaking does not advance the block: without prepareNextPhrase in between, the same block
    // starts again from its first line.
    stop();
    if (!pImpl_->allBlocksDone())
        pImpl_->start(duration, speakerStringId, race);
}

void VLGuiSubtitles::stop()
{
    if (pImpl_->isShowing())
        pImpl_->stop();
}

void VLGuiSubtitles::update()
{
    if (pImpl_->isShowing())
        pImpl_->update();
}

std::ostream& operator<<(std::ostream& out, const VLGuiSubtitles& subtitles)
{
    return out << "VLGuiSubtitles block " << subtitles.pImpl_->blockIndex() << " line " << subtitles.pImpl_->lineIndex()
               << (subtitles.pImpl_->isShowing() ? " showing" : "");
}
