/*
 * Turns dialog and game data into strings for display. A truncation read from a dialog item is a
 * plain value, passed back in with each text to be cut; the portrait lookup stands apart and goes
 * from index to wizard name to that wizard's data. Missing data shows up as an unset limit or an
 * empty string.
 */
#include "game/screens/frontend/diplomacytexts.hpp"

#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/dialogtext.hpp"
#include "game/screens/core/widgetproperties.hpp"

#include "game/data/classdata.hpp"
#include "game/data/dataparser.hpp"
#include "game/data/generaldata.hpp"
#include "game/data/stringidtable.hpp"

#include "gui/resourcestring.hpp"
#include "utility/textutilities.hpp"

VLGuiTextTruncation vlGuiReadTextTruncation(const VLGuiDialogData& dialog, std::string_view itemName)
{
    VLGuiTextTruncation truncation;
    if (!dialog.hasItem(itemName))
        return truncation;
    const VLGuiDialogItemData& item = dialog.itemData(itemName);
    // Parsed into a local first, so that text which is not a number leaves maxWidth unset rather
    // than 0.
    double width = 0.0;
    if (item.hasProperty("MaxLengthBeforeTruncation") &&
        utlStringToDouble(vlGuiFirstValue(item, "MaxLengthBeforeTruncation").view(), &width))
        truncation.maxWidth = width;
    if (item.hasProperty("TruncatedStringEnd"))
    {
        const std::int32_t id = VLPhysStringIdTable::instance().id(vlGuiFirstValue(item, "TruncatedStringEnd").view());
        if (id != VLPhysStringIdTable::undefinedId)
            truncation.ending = GuiResourceString(static_cast<std::uint32_t>(id)).text();
    }
    return truncation;
}

string vlGuiTruncatedText(const VLGuiDialogText& text, const string& shown, const VLGuiTextTruncation& truncation)
{
    // Tests whether a limit was set, not its value: a width of 0 still goes on to be cut.
    if (!truncation.maxWidth)
        return shown;
    string result;
    text.setTextTruncated(shown.view(), &result, *truncation.maxWidth, truncation.ending.view());
    return result;
}

string vlGuiWizardPortraitTexture(std::uint8_t wizardMesh)
{
    const VLPhysGeneralData& general = VLPhysDataParser::instance().generalData();
    // Indexes run from 0 to nWizardNames() - 1: with 8 names, 7 is looked up and 8 gives an empty
    // string.
    if (wizardMesh >= general.nWizardNames())
        return string();
    const VLPhysWizardObjectData* pWizard =
        VLPhysDataParser::instance().wizardObjectData(general.wizardName(wizardMesh).name().view());
    return pWizard ? pWizard->portraitTexture() : string();
}
