/*
 * Shows one wizard of the ranking and keeps its widgets in step with whether it is selected. The
 * constructor only stores the values; show builds the widgets from the numbered dialog items, and
 * until then the other methods do nothing or report false. Selection touches the ring and the
 * label, while the colour of the score text goes by the flag that setScoreText is given, so the
 * caller has to keep the two in line.
 */
#include "game/screens/frontend/gameoverentry.hpp"

#include "game/screens/core/animatedpushbutton.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogscaffold.hpp"
#include "game/screens/core/dialogtext.hpp"
#include "game/screens/core/listbox.hpp"
#include "game/screens/core/ringmodel.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/core/widgetproperties.hpp"
#include "game/screens/frontend/keyedtexture.hpp"

#include <ostream>
#include <string>

namespace
{
// The selected wizard's ring, whatever its race.
constexpr int selectedRingRace = 3;
constexpr const char* greenOn = "<colour:green>";
constexpr const char* colourOff = "<colour:off>";
} // namespace

VLGuiGameOverEntry::VLGuiGameOverEntry(const string& name, const string& portraitTexture, std::int32_t race,
                                       std::int32_t lives, double deathTime, bool stillHasLives)
    : name_(name),
      portraitTexture_(portraitTexture),
      race_(race),
      lives_(lives),
      deathTime_(deathTime),
      stillHasLives_(stillHasLives)
{
}

VLGuiGameOverEntry::~VLGuiGameOverEntry()
{
    // The score text is not released here: it is a raw pointer to a widget built on the scaffold's
    // root.
    pLabel_.reset();
    pRing_.reset();
    pPortrait_.reset();
}

void VLGuiGameOverEntry::show(const VLGuiDialogData& dialog, VLGuiDialogScaffold& scaffold, int n,
                              double maxNameWidth, std::string_view truncationSuffix)
{
    const std::string number = std::to_string(n);
    const std::string portraitTag = "Portrait_" + number;
    pPortrait_ = std::make_unique<VLGuiAnimatedPushButton>(dialog, portraitTag, scaffold);
    const VLGuiDialogItemData& portraitItem = dialog.itemData(portraitTag);
    string key = vlGuiFirstValue(portraitItem, "TextureOverrideKey");
    vlGuiShowKeyedTexture(*pPortrait_, &key, portraitTexture_.view());

    pRing_ = makeRingModel(scaffold.root(), portraitItem);
    setRingRace(race_);

    pScoreText_ = new VLGuiDialogText(dialog.itemData("Portrait_Label_Score_Text_" + number), scaffold.root(), "");
    // The score text serves as the measure for the cut name, which then goes to the label; a later
    // setScoreText replaces its own text.
    string cut;
    pScoreText_->setTextTruncated(name_.view(), &cut, maxNameWidth, truncationSuffix);
    pLabel_ = std::make_unique<VLGuiListBox>(dialog.itemData("Portrait_Label_" + number), dialog, scaffold);
    pLabel_->addItem(0, cut.view());
}

bool VLGuiGameOverEntry::owns(const VLGuiNotifyingWidget* pWidget) const
{
    // Without the portrait check, a null widget would match the null label of an entry that is not
    // shown.
    return pPortrait_ && (pWidget == static_cast<const VLGuiNotifyingWidget*>(pPortrait_.get()) ||
                          pWidget == static_cast<const VLGuiNotifyingWidget*>(pLabel_.get()));
}

void VLGuiGameOverEntry::setRingRace(int race)
{
    // With no ring, ringRace_ keeps its old value, 0 before show.
    if (!pRing_)
        return;
    pRing_->setRace(race);
    ringRace_ = race;
}

void VLGuiGameOverEntry::select()
{
    setRingRace(selectedRingRace);
    if (pLabel_ && pLabel_->size() > 0)
        pLabel_->select(0);
}

void VLGuiGameOverEntry::deselect()
{
    setRingRace(race_);
    if (pLabel_)
        pLabel_->clearSelection();
}

void VLGuiGameOverEntry::setScoreText(std::string_view text, bool selected)
{
    if (!pScoreText_)
        return;
    if (selected)
        pScoreText_->setText((std::string(greenOn) + std::string(text) + colourOff));
    else
        pScoreText_->setText(text);
}

std::ostream& operator<<(std::ostream& out, const VLGuiGameOverEntry& entry)
{
    return out << "VLGuiGameOverEntry \"" << entry.name_ << "\" race " << entry.race_ << " lives " << entry.lives_
               << " died " << entry.deathTime_ << (entry.stillHasLives_ ? " alive" : " out");
}
