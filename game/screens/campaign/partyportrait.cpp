/*
 * Builds the pictures that stand for campaign characters: a head model, a ring for the race and a
 * framed class name. The class name in the character's label finds the wizard data, which gives
 * the textures and the displayed name, while the score sheet gives the race. vlGuiShownParty
 * chooses whom to show, and a portrait is then built from one character. The party portrait and
 * the hero portrait share the lookup functions but differ in texture and in how the name is
 * fitted.
 */
#include "game/screens/campaign/partyportrait.hpp"

#include "game/screens/core/bevelledframe.hpp"
#include "game/screens/core/campaign.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/dialogtext.hpp"
#include "game/screens/core/portraitmodel.hpp"
#include "game/screens/core/ringmodel.hpp"
#include "game/screens/core/widgetproperties.hpp"
#include "game/screens/frontend/diplomacytexts.hpp"

#include "game/data/classdata.hpp"
#include "game/data/dataparser.hpp"
#include "game/data/stringidtable.hpp"
#include "game/logic/scenario/cast.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/scoresheet.hpp"

#include "gui/resourcestring.hpp"
#include "utility/textutilities.hpp"

#include <cstdint>

namespace
{
constexpr std::string_view truncationItem = "Wizard_Name_Truncation";
} // namespace

// A dialog that gives no width yields 0.0 here, so the caller cannot tell a missing width from a
// width of zero.
VLGuiNameTruncation vlGuiReadNameTruncation(const VLGuiDialogData& dialog)
{
    VLGuiTextTruncation truncation = vlGuiReadTextTruncation(dialog, truncationItem);
    return {truncation.maxWidth.value_or(0.0), std::move(truncation.ending)};
}

// The player's character comes first and the party members follow in the cast's order. Without a
// player character the list is empty, even if there are members; without a score sheet it holds
// the player's character alone. The pointers refer to characters of the cast and are not owned by
// the list.
std::vector<VLLogCharacterData*> vlGuiShownParty(const VLGuiCampaign& campaign)
{
    std::vector<VLLogCharacterData*> party;
    VLLogCastOfCharacters& cast = campaign.castOfCharacters();
    if (!cast.hasPcCharacter())
        return party;
    party.push_back(&cast.pcCharacter());
    if (const VLLogScoreSheet* pSheet = campaign.scoreSheet())
        for (VLLogCharacterData* pMember : cast.partyMembers(*pSheet))
            party.push_back(pMember);
    return party;
}

VLGuiPartyPortrait::VLGuiPartyPortrait(const VLGuiDialogData& dialog, const VLGuiScaffoldRootBase& root,
                                       const VLLogCharacterData& character, const VLLogScoreSheet* pSheet,
                                       const VLGuiPortraitTags& tags, const VLGuiNameTruncation& truncation)
    : pCharacter_(&character), portraitItem_(tags.portrait)
{
    const VLGuiDialogItemData& item = dialog.itemData(tags.portrait);
    const VLLogCharacterLabel& label = character.label();
    const VLPhysWizardObjectData* pWizard = VLPhysDataParser::instance().wizardObjectData(label.className.view());

    pHead_ = makePortraitModel(root, item);
    // A class unknown to the data leaves the head with its model's own look and texture_ empty.
    // texture_ records what was really set, so it also stays empty when the data names no texture.
    if (pWizard)
    {
        const string& texture = character.isDead() ? pWizard->injuredTexture() : pWizard->healthyTexture();
        if (!texture.empty())
        {
            pHead_->setTexture(texture.view());
            texture_ = texture;
        }
    }

    pRing_ = makeRingModel(root, item);
    race_ = vlGuiRecordedRace(character, pSheet);
    // 0 stands for no recorded race and must not reach setRace as if it were one.
    if (race_ != 0)
        pRing_->setRace(race_);
    else
        pRing_->clearRace();

    new VLGuiBevelledFrame(dialog.itemData(tags.labelFrame), root);
    pLabel_ = new VLGuiDialogText(dialog.itemData(tags.labelText), root, "");
    string shown;
    // The label is created empty because the truncation is a call on the text item itself. It
    // writes the fitted name to shown, which is then set as the label's text.
    pLabel_->setTextTruncated(vlGuiClassDisplayName(character).view(), &shown, truncation.maxWidth,
                              truncation.ending.view());
    pLabel_->setText(shown.view());
}

VLGuiPartyPortrait::~VLGuiPartyPortrait() = default;

// The name is that of the class and not of the character. An unknown class gives an empty string,
// so callers can pass the result on without a check.
string vlGuiClassDisplayName(const VLLogCharacterData& character)
{
    const VLPhysWizardObjectData* pWizard =
        VLPhysDataParser::instance().wizardObjectData(character.label().className.view());
    return pWizard ? GuiResourceString(static_cast<std::uint32_t>(pWizard->stringId())).text() : string();
}

string vlGuiClassPortraitTexture(const VLLogCharacterData& character)
{
    const VLPhysWizardObjectData* pWizard =
        VLPhysDataParser::instance().wizardObjectData(character.label().className.view());
    return pWizard ? pWizard->portraitTexture() : string();
}

// The sheet is searched by the character's own name, unlike the class lookups above. hasRaceOfName
// is asked first, so a name the sheet lacks gives 0, as does a null sheet.
int vlGuiRecordedRace(const VLLogCharacterData& character, const VLLogScoreSheet* pSheet)
{
    const string& name = character.label().name;
    return pSheet && pSheet->hasRaceOfName(name) ? pSheet->raceOfName(name) : 0;
}

// Uses fixed dialog items and the class's portrait texture, which does not depend on whether the
// character is dead. The name is shown at full length, without the truncation of the party labels.
// The returned struct carries plain pointers to the new models and text.
VLGuiHeroPortrait vlGuiBuildHeroPortrait(const VLGuiDialogData& dialog, const VLGuiScaffoldRootBase& root,
                                         const VLLogCharacterData& character, const VLLogScoreSheet* pSheet)
{
    VLGuiHeroPortrait hero;
    const VLGuiDialogItemData& item = dialog.itemData("Portrait");
    hero.pHead = makePortraitModel(root, item);
    hero.texture = vlGuiClassPortraitTexture(character);
    if (!hero.texture.empty())
        hero.pHead->setTexture(hero.texture.view());
    hero.pRing = makeRingModel(root, item);
    hero.race = vlGuiRecordedRace(character, pSheet);
    if (hero.race != 0)
        hero.pRing->setRace(hero.race);
    new VLGuiBevelledFrame(dialog.itemData("Wizard_Name_Frame_Art"), root);
    hero.pName = new VLGuiDialogText(dialog.itemData("Wizard_Name_Text"), root, vlGuiClassDisplayName(character).view());
    return hero;
}
