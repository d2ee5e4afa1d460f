#pragma once
// What the player slots of both quick battle options screens share: their buttons, made from a
// slot item's tags with the texture override key and the pointer's cube of "Box3DSideLength",
// and the textures that every slot shows, read once per run from the dialog's item
// "PlayerSlotTextures".

#include "containers/string.hpp"

#include <array>
#include <memory>
#include <string_view>

class VLGuiAnimatedPushButton;
class VLGuiDialogData;
class VLGuiDialogItemData;
class VLGuiDialogScaffold;
class VLGuiDialogText;
class VLGuiWidgetListener;

struct VLGuiPlayerSlotTextures
{
    static constexpr int nRaces = 8;
    string blankPortrait;
    std::array<string, nRaces + 1> rings; // 0: no race
    string locked;
    string unlocked;
    bool loaded = false;
};

// Filled by the first dialog that has the item; kept for the run.
void vlGuiLoadPlayerSlotTextures(const VLGuiDialogData& dialog);
const VLGuiPlayerSlotTextures& vlGuiPlayerSlotTextures();

// The button of the item, the listener registered and the item's "TextureOverrideKey" in the key.
std::unique_ptr<VLGuiAnimatedPushButton> vlGuiMakeSlotButton(const VLGuiDialogData& dialog, std::string_view tag,
                                                             VLGuiDialogScaffold& scaffold,
                                                             VLGuiWidgetListener* pListener, string* pKey);

// The slot's name line, empty, from the item that the slot item's "NameTextItemTag" names, under
// the scaffold's root (which owns it); its "MaxLengthBeforeTruncation" and the text of the string
// its "TruncatedStringEnd" names, which ends a name cut to that width.
VLGuiDialogText* vlGuiMakeSlotNameText(const VLGuiDialogData& dialog, const VLGuiDialogItemData& slotItem,
                                       VLGuiDialogScaffold& scaffold, double* pMaxWidth, string* pSuffix);

// The texture of the wizard class's portrait, or the blank one.
string vlGuiWizardPortrait(std::size_t wizard, const string& blank);
