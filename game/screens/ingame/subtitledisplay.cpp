/*
 * Shows subtitle lines in one dialog text, either as they come or, once a prefix is set, joined
 * with it through a format string from the resources. The prefix is read when a line is shown, so
 * setting it leaves the text already on screen unchanged.
 */
#include "game/screens/ingame/subtitledisplay.hpp"

#include "game/screens/core/dialogtext.hpp"
#include "game/screens/core/scaffoldrootbase.hpp"

#include "containers/string.hpp"
#include "containers/vector.hpp"
#include "gui/resourcestring.hpp"

class VLGuiSubtitleDisplayImpl
{
public:
    VLGuiSubtitleDisplayImpl(const VLGuiScaffoldRootBase& root, const VLGuiDialogItemData& item, std::uint32_t id)
        : pRoot(&root), pText(std::make_unique<VLGuiDialogText>(item, root, "")), formatId(id)
    {
    }

    const VLGuiScaffoldRootBase* pRoot;
    std::unique_ptr<VLGuiDialogText> pText;
    // Separate from the prefix, so that an empty prefix still counts as set and its lines still go
    // through the format.
    bool hasPrefix = false;
    string prefix;
    std::uint32_t formatId;
};

VLGuiSubtitleDisplay::VLGuiSubtitleDisplay(const VLGuiScaffoldRootBase& root, const VLGuiDialogItemData& textItem,
                                           std::uint32_t formatId)
    : pImpl_(std::make_unique<VLGuiSubtitleDisplayImpl>(root, textItem, formatId))
{
}

VLGuiSubtitleDisplay::~VLGuiSubtitleDisplay() = default;

void VLGuiSubtitleDisplay::setPrefix(std::string_view prefix)
{
    pImpl_->prefix = string(prefix);
    pImpl_->hasPrefix = true;
}

bool VLGuiSubtitleDisplay::hasPrefix() const
{
    return pImpl_->hasPrefix;
}

void VLGuiSubtitleDisplay::showLine(std::string_view line)
{
    if (!pImpl_->hasPrefix)
    {
        pImpl_->pText->setText(line);
        return;
    }
    ctl_vector<string> arguments;
    // The prefix is the first argument and the line the second; the format string relies on this
    // order.
    arguments.push_back(pImpl_->prefix);
    arguments.push_back(string(line));
    pImpl_->pText->setText(GuiResourceString(pImpl_->formatId, arguments).text().view());
}

void VLGuiSubtitleDisplay::clear()
{
    // The prefix stays set for the next line.
    pImpl_->pText->setText("");
}

const VLGuiDialogText& VLGuiSubtitleDisplay::text() const
{
    return *pImpl_->pText;
}
