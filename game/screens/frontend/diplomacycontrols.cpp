/*
 * Turns one player's entry into a row of widgets and reads the player's choices back from them.
 * The constructor builds the widgets, setEntry() fills them, and entry() copies the buttons' state
 * into entry_ and returns it. The buttons, not entry_, hold the current choice of disposition and
 * chat until entry() is called. After clear() the buttons are gone, and the methods that would use
 * them check empty_ or meet a null pointer.
 */
#include "game/screens/frontend/diplomacycontrols.hpp"

#include "game/screens/core/bevelledframe.hpp"
#include "game/screens/core/chatradiobutton.hpp"
#include "game/screens/core/dialogart.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/dialogtext.hpp"
#include "game/screens/core/dispositionradiobutton.hpp"
#include "game/screens/core/portraitmodel.hpp"
#include "game/screens/core/radiobuttongroup.hpp"
#include "game/screens/core/ringmodel.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/frontend/diplomacytexts.hpp"

#include "gui/autotabnavigator.hpp"
#include "gui/resourcestring.hpp"
#include "gui/translator.hpp"
#include "gui/translatormanager.hpp"
#include "network/network.hpp"

#include <cstdio>
#include <optional>

namespace
{
constexpr std::uint32_t leftText = 10308;
constexpr std::int32_t nextCommand = 101;
constexpr std::int32_t previousCommand = 102;
constexpr int dispositionGroupMode = 0;
constexpr int chatGroupMode = 1;

// Read by the first row built, kept for every later one.
std::optional<VLGuiTextTruncation>& rowTruncation()
{
    // An empty optional means that no row has been built yet, which differs from a truncation read
    // without a width; labelWidthLimit() returns 0 for both.
    static std::optional<VLGuiTextTruncation> truncation;
    return truncation;
}

const GuiTranslator* diplomacyKeys()
{
    // Looked up once, on the first key event that reaches a row. A null result is kept too, so
    // doProcessKeyEvent() tests for it each time.
    static const GuiTranslator* pTranslator = GuiTranslatorManager::instance().translator("DiplomacyControls");
    return pTranslator;
}

// Index 2 with "Portrait" gives "Row_2_Portrait".
string prefixed(int index, std::string_view suffix)
{
    char prefix[16];
    std::snprintf(prefix, sizeof prefix, "Row_%d_", index);
    return string(prefix) + string(suffix);
}
} // namespace

VLGuiDiplomacyControls::VLGuiDiplomacyControls(int index, const VLGuiDialogData& dialog, VLGuiDialogScaffold& scaffold)
    : GuiCompoundKeyHandler(&scaffold.navigator()), scaffold_(scaffold)
{
    const VLGuiScaffoldRoot& root = scaffold.root();
    // The view points into a temporary string that lives only until itemData() returns.
    auto item = [&](std::string_view suffix) -> const VLGuiDialogItemData& {
        return dialog.itemData(prefixed(index, suffix).view());
    };
    // setEntry() dereferences the optional without a test, so it must be filled before a
    // constructed row is used.
    if (!rowTruncation())
        rowTruncation() = vlGuiReadTextTruncation(dialog, "Wizard_Name_Truncation");

    pPortrait_ = makePortraitModel(root, item("Portrait"));
    // The ring has no dialog item of its own: it is laid out from the portrait's.
    pRing_ = makeRingModel(root, item("Portrait"));
    new VLGuiBevelledFrame(item("Portrait_Label_Frame_Art"), root);
    pLabel_ = new VLGuiDialogText(item("Portrait_Label_Text"), root, "");

    // The groups come before the buttons, whose constructors take pointers to them.
    pDispositionGroup_ = std::make_unique<VLGuiRadioButtonGroup>(scaffold, dispositionGroupMode);
    pChatGroup_ = std::make_unique<VLGuiRadioButtonGroup>(scaffold, chatGroupMode);
    GuiW4dCommandGroup& group = scaffold.commandGroup();
    // The buttons are created from party member down to enemy but stored by value, so buttons_[3]
    // is filled first and buttons_[0] last.
    const std::pair<std::string_view, std::int32_t> dispositions[] = {
        {"PartyMember_RadioButton", 3}, {"Ally_RadioButton", 2}, {"Neutral_RadioButton", 1}, {"Enemy_RadioButton", 0}};
    for (const auto& [suffix, value] : dispositions)
        buttons_[std::size_t(value)] =
            new VLGuiDispositionRadioButton(item(suffix), dialog, root, group, pDispositionGroup_.get(), this, value);
    new VLGuiDialogArt(item("Disposition_RadioButtonGroup_Back_Art"), root);
    // Unlike the disposition buttons, which get this row as their handler, the chat button goes
    // directly on the scaffold's navigator. That is why it is owned and reset separately from
    // deleteKeyHandlers().
    pChatButton_ = std::make_unique<VLGuiChatRadioButton>(item("Receive_Chat_RadioButton"), dialog, root, group,
                                                          pChatGroup_.get(), &scaffold.navigator());
    new VLGuiDialogArt(item("Receive_Chat_RadioButtonGroup_Back_Art"), root);
}

VLGuiDiplomacyControls::~VLGuiDiplomacyControls()
{
    // The buttons go before their groups.
    pChatButton_.reset();
    // Called here because the base class destructor runs only after the members,
    // pDispositionGroup_ among them, are destroyed.
    deleteKeyHandlers();
}

// Values outside 0 to 3 give null instead of indexing the array, so setEntry() and
// selectDisposition() can pass on what they get and do nothing on null.
VLGuiDispositionRadioButton* VLGuiDiplomacyControls::dispositionButton(std::int32_t disposition) const
{
    return disposition >= 0 && disposition < nDispositions ? buttons_[std::size_t(disposition)] : nullptr;
}

std::int32_t VLGuiDiplomacyControls::selectedDisposition() const
{
    for (std::int32_t value = 0; value < nDispositions; ++value)
        if (buttons_[std::size_t(value)] && buttons_[std::size_t(value)]->isSelected())
            return value;
    return -1;
}

// Shows a whole entry, overwriting the row's current choices. The guard on empty_ also ensures
// that the loops below meet no null button.
void VLGuiDiplomacyControls::setEntry(const VLGuiDiplomacyEntry& entry)
{
    if (empty_)
        return;
    entry_ = entry;
    // Without a texture for the mesh the portrait keeps the one it has.
    const string texture = vlGuiWizardPortraitTexture(entry.record.wizardMesh);
    if (!texture.empty())
        pPortrait_->setTexture(texture.view());
    // A race above 8 falls back to ring 0, so 9 shows the same ring as 0.
    pRing_->setRace(entry.record.race <= 8 ? int(entry.record.race) : 0);
    label_ = vlGuiTruncatedText(*pLabel_, NetNetwork::instance().playerName(entry.record.id), *rowTruncation());
    pLabel_->setText(label_.view());
    for (VLGuiDispositionRadioButton* pButton : buttons_)
        pButton->setPlayerId(entry.record.id);
    pChatButton_->setPlayerId(entry.record.id);
    // A disposition outside 0 to 3 finds no button and leaves the selection as it is.
    if (VLGuiDispositionRadioButton* pMine = dispositionButton(entry.myDisposition); pMine && !pMine->isSelected())
        pDispositionGroup_->select(pMine);
    showTheirDisposition(entry.theirDisposition);
    if (entry.receivesChat != pChatButton_->isSelected())
    {
        if (entry.receivesChat)
            pChatGroup_->select(pChatButton_.get());
        else
            pChatGroup_->deselect(pChatButton_.get());
    }
    // The state remembered is that of the first entry, taken after its selection and ghosting are
    // in place; later entries do not replace it.
    if (!hasEntry_)
    {
        hasEntry_ = true;
        for (VLGuiDispositionRadioButton* pButton : buttons_)
            pButton->rememberState();
    }
}

// Stores what it reads in entry_, hence not const. A cleared row has no buttons to read and
// returns the last values held.
VLGuiDiplomacyEntry VLGuiDiplomacyControls::entry()
{
    if (!empty_)
    {
        if (const std::int32_t selected = selectedDisposition(); selected >= 0)
            entry_.myDisposition = selected;
        entry_.receivesChat = pChatButton_->isSelected();
    }
    return entry_;
}

// Every button is set, not just the new one, so the earlier ghost goes: with 2 the ally button is
// ghosted and 0, 1 and 3 are not.
void VLGuiDiplomacyControls::showTheirDisposition(std::int32_t disposition)
{
    if (empty_)
        return;
    entry_.theirDisposition = disposition;
    for (std::int32_t value = 0; value < nDispositions; ++value)
        buttons_[std::size_t(value)]->setGhosted(value == disposition);
}

void VLGuiDiplomacyControls::clear()
{
    if (empty_)
        return;
    empty_ = true;
    label_ = GuiResourceString(leftText).text();
    pLabel_->setText(label_.view());
    pChatButton_.reset();
    deleteKeyHandlers();
    // The deleted buttons' addresses must not stay behind, since selectedDisposition() and
    // dispositionButton() still read the array on an empty row.
    buttons_.fill(nullptr);
}

void VLGuiDiplomacyControls::selectDisposition(std::int32_t disposition)
{
    if (VLGuiDispositionRadioButton* pButton = dispositionButton(disposition))
        pDispositionGroup_->select(pButton);
}

// A key the translator knows counts as handled even when the selection does not move.
bool VLGuiDiplomacyControls::doProcessKeyEvent(const DevKeyEvent& event)
{
    const GuiTranslator* pTranslator = diplomacyKeys();
    std::int32_t command = 0;
    if (!pTranslator || !pTranslator->translate(event, &command))
        return false;
    const std::int32_t selected = selectedDisposition();
    // The remainder wraps round: from 3 the next is (3 + 1) % 4 = 0, and from 0 the previous is (0
    // + 4 - 1) % 4 = 3. Adding nDispositions first keeps the left operand from going negative.
    if (selected >= 0 && command == nextCommand)
        selectDisposition((selected + 1) % nDispositions);
    else if (selected >= 0 && command == previousCommand)
        selectDisposition((selected + nDispositions - 1) % nDispositions);
    return true;
}

double VLGuiDiplomacyControls::labelWidthLimit()
{
    return rowTruncation() && rowTruncation()->maxWidth ? *rowTruncation()->maxWidth : 0.0;
}
