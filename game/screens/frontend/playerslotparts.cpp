/*
 * Turns dialog items into the pieces of a player slot: buttons, the name line, ring and lock
 * textures, and a portrait name. The textures sit in one object shared by the process, which the
 * loader fills and the const accessor exposes, so a screen must load them before reading them. The
 * button and name makers keep nothing themselves and hand extra values back through pointer
 * arguments, which must not be null.
 */
#include "game/screens/frontend/playerslotparts.hpp"

#include "game/screens/core/animatedpushbutton.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/dialogtext.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/core/widgetproperties.hpp"

#include "game/data/classdata.hpp"
#include "game/data/dataparser.hpp"
#include "game/data/generaldata.hpp"
#include "game/data/stringidtable.hpp"

#include "gui/resourcestring.hpp"

#include "maths/alignedbox3d.hpp"
#include "maths/sphere3d.hpp"
#include "render/boundingvolume.hpp"

#include <string>

namespace
{
VLGuiPlayerSlotTextures& textures()
{
    // Constructed on the first call, so it needs no start-up order among source files; until a
    // load succeeds its strings are empty and loaded is false.
    static VLGuiPlayerSlotTextures shared;
    return shared;
}
} // namespace

const VLGuiPlayerSlotTextures& vlGuiPlayerSlotTextures()
{
    return textures();
}

void vlGuiLoadPlayerSlotTextures(const VLGuiDialogData& dialog)
{
    // The leading :: is needed because the local reference hides the function of the same name.
    VLGuiPlayerSlotTextures& textures = ::textures();
    // A dialog without the item leaves loaded false, so a later dialog can still fill the set;
    // once filled, further calls change nothing.
    if (textures.loaded || !dialog.hasItem("PlayerSlotTextures"))
        return;
    const VLGuiDialogItemData& item = dialog.itemData("PlayerSlotTextures");
    textures.blankPortrait = vlGuiFirstValue(item, "BlankPortraitTexture");
    textures.rings[0] = vlGuiFirstValue(item, "NoRaceRingTexture");
    // Index 0 was set above, so the loop starts at 1 and reads "Race1RingTexture" to
    // "Race8RingTexture" into the matching entries.
    for (int race = 1; race <= VLGuiPlayerSlotTextures::nRaces; ++race)
        textures.rings[static_cast<std::size_t>(race)] =
            vlGuiFirstValue(item, "Race" + std::to_string(race) + "RingTexture");
    textures.locked = vlGuiFirstValue(item, "LockLockedTexture");
    textures.unlocked = vlGuiFirstValue(item, "LockUnlockedTexture");
    textures.loaded = true;
}

std::unique_ptr<VLGuiAnimatedPushButton> vlGuiMakeSlotButton(const VLGuiDialogData& dialog, std::string_view tag,
                                                             VLGuiDialogScaffold& scaffold,
                                                             VLGuiWidgetListener* pListener, string* pKey)
{
    auto pButton = std::make_unique<VLGuiAnimatedPushButton>(dialog, tag, scaffold);
    pButton->addListener(pListener);
    const VLGuiDialogItemData& buttonItem = dialog.itemData(tag);
    *pKey = vlGuiFirstValue(buttonItem, "TextureOverrideKey");
    float side = 0.0f;
    // Only a positive side length replaces the button's bounding volume. A side of 4 gives half =
    // 2, hence a cube from -2 to 2 on each axis about the origin, and the sphere is derived from
    // that same cube so that both describe one region.
    if (vlGuiFirstNumber(buttonItem, "Box3DSideLength", &side) && side > 0.0f)
    {
        const float half = side / 2.0f;
        auto* pVolume = new RenBasicBoundingVolume();
        const MexAlignedBox3d cube(-half, -half, -half, half, half, half);
        pVolume->setBox(cube);
        pVolume->setSphere(MexSphere3d(cube));
        pButton->setBoundingVolume(pVolume);
    }
    return pButton;
}

VLGuiDialogText* vlGuiMakeSlotNameText(const VLGuiDialogData& dialog, const VLGuiDialogItemData& slotItem,
                                       VLGuiDialogScaffold& scaffold, double* pMaxWidth, string* pSuffix)
{
    const VLGuiDialogItemData& nameItem = dialog.itemData(vlGuiFirstValue(slotItem, "NameTextItemTag").view());
    auto* pText = new VLGuiDialogText(nameItem, scaffold.root(), "");
    float width = 0.0f;
    vlGuiFirstNumber(nameItem, "MaxLengthBeforeTruncation", &width);
    *pMaxWidth = width;
    // The property holds a string's name, which is looked up as an id and then as text. For an
    // undefined id the caller's suffix keeps its earlier content.
    const std::int32_t endId = VLPhysStringIdTable::instance().id(vlGuiFirstValue(nameItem, "TruncatedStringEnd").view());
    if (endId != VLPhysStringIdTable::undefinedId)
        *pSuffix = GuiResourceString(static_cast<std::uint32_t>(endId)).text();
    return pText;
}

string vlGuiWizardPortrait(std::size_t wizard, const string& blank)
{
    const VLPhysGeneralData& data = VLPhysDataParser::instance().generalData();
    if (wizard >= data.nWizardNames())
        return blank;
    const string& className = data.wizardName(wizard).name();
    // The wizard's class name is the key to its object data. Missing data or an empty portrait
    // name falls through to the blank texture, as an index past the list does above.
    if (const VLPhysWizardObjectData* pData = VLPhysDataParser::instance().wizardObjectData(className.view());
        pData && !pData->portraitTexture().empty())
        return pData->portraitTexture();
    return blank;
}
