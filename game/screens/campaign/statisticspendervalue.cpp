/*
 * Each step asks the base class and the character whether it may happen, lets the character trade
 * the upgrade against the pot, then copies the resulting statistic back into the spender value and
 * tells the listeners. The character stays the source of the number, and the base value only
 * mirrors it for the view. A refused step changes nothing and notifies nobody.
 */
#include "game/screens/campaign/statisticspendervalue.hpp"

#include "game/screens/campaign/spenderlistener.hpp"
#include "game/screens/core/notifyingwidgethelper.hpp"
#include "game/screens/frontend/menucontext.hpp"

#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/spells/experiencepot.hpp"

#include "game/data/dataparser.hpp"
#include "game/data/generaldata.hpp"

#include <ostream>

VLGuiStatisticSpenderValue::VLGuiStatisticSpenderValue(std::unique_ptr<VLGuiSpenderListener> pView,
                                                       VLLogCharacterData& character,
                                                       VLLogCharacterStatistic statistic, VLLogExperiencePot& pot,
                                                       const VLPhysStatisticRule& rule)
    : VLGuiSpenderValue(std::move(pView)), pCharacter_(&character), statistic_(statistic), pPot_(&pot),
      pNotifier_(std::make_unique<VLGuiNotifyingWidgetHelper>())
{
    // With an upgrade limit of 8 and a rule maximum of 10 the range is 0 to 8; without a limit it
    // is 0 to 10.
    setRange(0, character.hasUpgradeLimit(statistic) ? character.upgradeLimit(statistic) : rule.maximum);
    setValue(character.statistic(statistic));
}

VLGuiStatisticSpenderValue::~VLGuiStatisticSpenderValue() = default;

bool VLGuiStatisticSpenderValue::canIncrease() const
{
    // The pot and character are consulted only when the base class already allows the step.
    return VLGuiSpenderValue::canIncrease() && pCharacter_->canBuyUpgrade(statistic_, *pPot_);
}

bool VLGuiStatisticSpenderValue::canDecrease() const
{
    return VLGuiSpenderValue::canDecrease() && pCharacter_->isUpgraded(statistic_);
}

bool VLGuiStatisticSpenderValue::increase()
{
    if (!canIncrease())
        return false;
    pCharacter_->buyUpgrade(statistic_, *pPot_);
    // Read back rather than counted up by one, so the shown value cannot drift from the
    // character's. Listeners are told afterwards and so find pot, character and value in step.
    setValue(pCharacter_->statistic(statistic_));
    pNotifier_->notifyListeners(this);
    return true;
}

bool VLGuiStatisticSpenderValue::decrease()
{
    if (!canDecrease())
        return false;
    pCharacter_->refundUpgrade(statistic_, *pPot_);
    setValue(pCharacter_->statistic(statistic_));
    pNotifier_->notifyListeners(this);
    return true;
}

void VLGuiStatisticSpenderValue::addListener(VLGuiWidgetListener* pListener)
{
    pNotifier_->addListener(pListener);
}

void VLGuiStatisticSpenderValue::removeListener(VLGuiWidgetListener* pListener)
{
    pNotifier_->removeListener(pListener);
}

std::ostream& operator<<(std::ostream& out, const VLGuiStatisticSpenderValue&)
{
    vlGuiWriteBareDebug(out, "VLGuiStatisticSpenderValue");
    return out;
}

const VLPhysStatisticRule& vlGuiStatisticRule(VLLogCharacterStatistic statistic)
{
    const VLPhysGeneralData& data = VLPhysDataParser::instance().generalData();
    switch (statistic)
    {
    case MAX_HIT_POINTS:
        return data.healthStat();
    case MAX_MANA:
        return data.manaStat();
    case CONTROL_LIMIT:
        return data.controlLimitStat();
    // Every statistic not named above ends here, so a new one needs its own case.
    default:
        return data.talismanNumberStat();
    }
}
