#pragma once
// VLGuiStatisticSpenderValue: a spender value bound to one statistic of a character (maximum hit
// points, maximum mana, control limit or talismans) and to an experience pot. A step buys an
// upgrade from the pot, a step down gives back one bought since the character's statistics were
// last committed; the rules are the character's. The maximum, fixed when built, is the
// character's own upgrade limit for the statistic when it has one, else the record's. Every step
// that happens tells the widget listeners (the screens refresh their experience text).

#include "game/screens/campaign/spendervalue.hpp"
#include "game/screens/core/notifyingwidget.hpp"

#include "game/logic/actors/characterdataimpl.hpp"

#include <iosfwd>
#include <memory>

class VLGuiNotifyingWidgetHelper;
class VLLogCharacterData;
class VLLogExperiencePot;
struct VLPhysStatisticRule;

class VLGuiStatisticSpenderValue : public VLGuiSpenderValue, public VLGuiNotifyingWidget
{
public:
    // Takes the view over and draws it with the statistic's value.
    VLGuiStatisticSpenderValue(std::unique_ptr<VLGuiSpenderListener> pView, VLLogCharacterData& character,
                               VLLogCharacterStatistic statistic, VLLogExperiencePot& pot,
                               const VLPhysStatisticRule& rule);
    ~VLGuiStatisticSpenderValue() override;

    bool canIncrease() const override;
    bool canDecrease() const override;
    bool increase() override;
    bool decrease() override;

    void addListener(VLGuiWidgetListener* pListener) override;
    void removeListener(VLGuiWidgetListener* pListener) override;

    VLLogCharacterStatistic statistic() const { return statistic_; }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiStatisticSpenderValue& value);

private:
    VLLogCharacterData* pCharacter_;
    VLLogCharacterStatistic statistic_;
    VLLogExperiencePot* pPot_;
    std::unique_ptr<VLGuiNotifyingWidgetHelper> pNotifier_;
};

// The game data's record of the statistic (maximum hit points, maximum mana, control limit or
// talismans).
const VLPhysStatisticRule& vlGuiStatisticRule(VLLogCharacterStatistic statistic);
