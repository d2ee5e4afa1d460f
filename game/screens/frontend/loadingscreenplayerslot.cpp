/*
 * Shows one network player's loading state in widgets that are made on demand and reused for
 * whoever holds the slot next. Each show first goes through build, which either makes all the
 * widgets or marks the slot as failed. Name and ring are set when the slot takes on a player,
 * while the status text and the visibility follow each call. clear forgets the player but keeps
 * the widgets, so the next show fills in the name again. The dialog and the scaffold are held by
 * plain pointer and must still exist when build runs.
 */
#include "game/screens/frontend/loadingscreenplayerslot.hpp"

#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/dialogtext.hpp"
#include "game/screens/core/multiplayerplayerdata.hpp"
#include "game/screens/core/portraitmodel.hpp"
#include "game/screens/core/ringmodel.hpp"
#include "game/screens/core/scaffoldroot.hpp"

#include "game/data/classdata.hpp"
#include "game/data/dataparser.hpp"
#include "game/data/generaldata.hpp"
#include "game/data/race.hpp"

#include "gui/resourcestring.hpp"
#include "network/network.hpp"
#include "utility/textutilities.hpp"

#include <string>

namespace
{
constexpr std::uint32_t nameLine = 10020;
constexpr std::uint32_t statusLine = 10021;
// Status 0 to 5 maps to the strings 10290 to 10295.
constexpr std::uint32_t firstStatusText = 10290;
constexpr std::uint32_t lastStatus = 5;
constexpr std::uint32_t loaded = 5;

// The race arrives as a plain number; above 8 the code is empty and no cast is made.
string raceCode(std::uint32_t race)
{
    return race <= 8 ? raceShortName(static_cast<VLPhysRace>(race)) : string();
}
} // namespace

VLGuiLoadingScreenPlayerSlot::VLGuiLoadingScreenPlayerSlot(const VLGuiDialogData& dialog,
                                                           VLGuiDialogScaffold& scaffold, int index)
    : pDialog_(&dialog), pScaffold_(&scaffold), index_(index)
{
}

VLGuiLoadingScreenPlayerSlot::~VLGuiLoadingScreenPlayerSlot()
{
    // The name and status texts are not deleted here, as they belong to the scaffold's root.
    pPortrait_.reset();
    pRing_.reset();
}

bool VLGuiLoadingScreenPlayerSlot::build()
{
    // pName_ doubles as the mark of a built slot, which works because it is set only after all
    // three items have been found.
    if (pName_)
        return true;
    // A failed lookup is final for this slot, so repeated calls of show neither search nor report
    // again.
    if (failed_)
        return false;
    const std::string slotName = "Loading_Screen_PlayerSlot" + std::to_string(index_);
    const VLGuiDialogData& dialog = *pDialog_;
    // Follows a property of the slot to the dialog item it names. Only the first value counts; a
    // missing property, an empty list or an unknown item gives null.
    auto named = [&](const VLGuiDialogItemData& slot, std::string_view property) -> const VLGuiDialogItemData* {
        if (!slot.hasProperty(property))
            return nullptr;
        const ctl_vector<string> values = slot.property(property);
        if (values.empty() || !dialog.hasItem(values.front().view()))
            return nullptr;
        return &dialog.itemData(values.front().view());
    };
    const VLGuiDialogItemData* pName = nullptr;
    const VLGuiDialogItemData* pPortrait = nullptr;
    const VLGuiDialogItemData* pStatus = nullptr;
    if (dialog.hasItem(slotName))
    {
        const VLGuiDialogItemData& slot = dialog.itemData(slotName);
        pName = named(slot, "Name_Text_Data");
        pPortrait = named(slot, "Portrait_Data");
        pStatus = named(slot, "Status_Text_Data");
    }
    if (!pName || !pPortrait || !pStatus)
    {
        failed_ = true;
        utlReportInformation(("Loading screen: the item " + slotName + " or one it names is missing").c_str());
        return false;
    }
    const VLGuiScaffoldRoot& root = pScaffold_->root();
    pName_ = new VLGuiDialogText(*pName, root, "");
    pPortrait_ = makePortraitModel(root, *pPortrait);
    // The ring is made from the portrait's item, so the two share one set of layout data.
    pRing_ = makeRingModel(root, *pPortrait);
    pStatus_ = new VLGuiDialogText(*pStatus, root, "");
    return true;
}

void VLGuiLoadingScreenPlayerSlot::show(const VLGuiMultiplayerPlayerData& record)
{
    if (!build())
        return;
    const string code = raceCode(record.race);
    // Comparing ids alone is not enough: clear sets playerId_ to 0, so a record with id 0 would
    // look as if it were already shown.
    if (!showing_ || record.id != playerId_)
    {
        showing_ = true;
        playerId_ = record.id;
        ctl_vector<string> arguments{code, NetNetwork::instance().playerName(record.id)};
        pName_->setText(GuiResourceString(nameLine, arguments).text().view());
        const VLPhysGeneralData& general = VLPhysDataParser::instance().generalData();
        if (record.wizardMesh < general.nWizardNames())
        {
            const VLPhysWizardObjectData* pWizard =
                VLPhysDataParser::instance().wizardObjectData(general.wizardName(record.wizardMesh).name().view());
            if (pWizard && !pWizard->portraitTexture().empty())
                pPortrait_->setTexture(pWizard->portraitTexture().view());
        }
        pRing_->setRace(record.race <= 8 ? int(record.race) : 0);
    }
    pRing_->visible(true);
    pPortrait_->visible(record.preplayStatus == loaded);
    // A status above 5 falls back to 0: status 3 shows string 10293, status 7 shows 10290.
    const std::uint32_t status = record.preplayStatus <= lastStatus ? record.preplayStatus : 0;
    ctl_vector<string> arguments{code, GuiResourceString(firstStatusText + status).text()};
    pStatus_->setText(GuiResourceString(statusLine, arguments).text().view());
}

void VLGuiLoadingScreenPlayerSlot::clear()
{
    showing_ = false;
    playerId_ = 0;
    // Before the first successful build there are no widgets to empty, and pName_ stands for all
    // four.
    if (!pName_)
        return;
    pName_->setText("");
    pStatus_->setText("");
    pPortrait_->visible(false);
    pRing_->visible(false);
}

string VLGuiLoadingScreenPlayerSlot::nameText() const
{
    return pName_ ? pName_->text() : string();
}

string VLGuiLoadingScreenPlayerSlot::statusText() const
{
    return pStatus_ ? pStatus_->text() : string();
}

bool VLGuiLoadingScreenPlayerSlot::portraitVisible() const
{
    return pPortrait_ && pPortrait_->visible();
}

bool VLGuiLoadingScreenPlayerSlot::ringVisible() const
{
    return pRing_ && pRing_->visible();
}
