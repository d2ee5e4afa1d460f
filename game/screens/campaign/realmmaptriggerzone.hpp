#pragma once
// VLGuiRealmMapTriggerZone: a circle of the realm map's navigation space that watches for the
// party leader. Armed with the leader's identity (the client data of its figure's entity), it
// tells its listeners when that figure comes inside; any other figure, a figure leaving and an
// unarmed zone tell nothing. Arming forgets who is inside, so that a leader already standing in
// the circle is reported at the navigation space's next update.

#include "game/screens/core/notifyingwidget.hpp"
#include "game/screens/core/notifyingwidgethelper.hpp"

#include "navigation/circleregionwatcher.hpp"

#include <cstdint>

class VLGuiRealmMapTriggerZone : public NavCircleRegionWatcher, public VLGuiNotifyingWidget
{
public:
    VLGuiRealmMapTriggerZone(const MexCircle2d& circle, NavManager& space);
    ~VLGuiRealmMapTriggerZone() override;

    void arm(std::uint32_t identity);
    void disarm() { armed_ = 0; }
    bool isArmed() const { return armed_ != 0; }
    std::uint32_t armedIdentity() const { return armed_; }

    void addListener(VLGuiWidgetListener* pListener) override { listeners_.addListener(pListener); }
    void removeListener(VLGuiWidgetListener* pListener) override { listeners_.removeListener(pListener); }

protected:
    void entered(NavLogicObject object) override;
    void left(NavLogicObject) override {}

private:
    VLGuiNotifyingWidgetHelper listeners_;
    std::uint32_t armed_ = 0;
};
