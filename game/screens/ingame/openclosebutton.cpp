/*
 * Swaps one texture of the button's model between two files named by the dialog item. currentKey_
 * carries the state from one change to the next: it must name the texture now on the model, or the
 * next replacement has nothing to match.
 */
#include "game/screens/ingame/openclosebutton.hpp"

#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/widgetproperties.hpp"

#include "render/texmanager.hpp"
#include "render/texture.hpp"

VLGuiOpenCloseButton::VLGuiOpenCloseButton(const VLGuiDialogData& dialog, std::string_view tag,
                                           VLGuiDialogScaffold& scaffold)
    : VLGuiAnimatedPushButton(dialog, tag, scaffold)
{
    const VLGuiDialogItemData& item = dialog.itemData(tag);
    currentKey_ = vlGuiFirstValue(item, "Texture_Override_Key");
    openFileName_ = vlGuiFirstValue(item, "Open_Texture_FileName");
    closedFileName_ = vlGuiFirstValue(item, "Closed_Texture_FileName");
}

VLGuiOpenCloseButton::~VLGuiOpenCloseButton() = default;

void VLGuiOpenCloseButton::showOpen()
{
    show(openFileName_);
}

void VLGuiOpenCloseButton::showClosed()
{
    show(closedFileName_);
}

void VLGuiOpenCloseButton::show(const string& fileName)
{
    // The old key is used here, before it is overwritten below.
    replaceTexture(currentKey_.view(), RenTexManager::instance().createTexture(fileName.view()));
    const std::string_view name = fileName.view();
    // For example "door.open.tga" gives the key "door"; a name without a dot is taken whole.
    currentKey_ = string(name.substr(0, name.find('.')));
}
