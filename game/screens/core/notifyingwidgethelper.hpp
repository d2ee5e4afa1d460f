#pragma once
// VLGuiNotifyingWidgetHelper: the listeners of one widget, each at most once, in the order they
// were added (never by address, so that recorded runs replay alike). It does not own them.
//
// notifyListeners tells the listeners of a copy of the set, so that a listener may add or remove
// listeners, itself included, while it is told: one removed meanwhile is still told this time,
// one added meanwhile first at the next notification.

#include "containers/vector.hpp"

#include <cstddef>
#include <iosfwd>

class VLGuiNotifyingWidget;
class VLGuiWidgetListener;

class VLGuiNotifyingWidgetHelper
{
public:
    VLGuiNotifyingWidgetHelper();
    virtual ~VLGuiNotifyingWidgetHelper();
    VLGuiNotifyingWidgetHelper(const VLGuiNotifyingWidgetHelper&) = delete;
    VLGuiNotifyingWidgetHelper& operator=(const VLGuiNotifyingWidgetHelper&) = delete;

    // True when the listener was not in the set yet.
    virtual bool addListener(VLGuiWidgetListener* pListener);
    // The number removed: 0 or 1.
    virtual std::size_t removeListener(VLGuiWidgetListener* pListener);

    void notifyListeners(VLGuiNotifyingWidget* pWidget) const;

    std::size_t nListeners() const { return listeners_.size(); }

    friend std::ostream& operator<<(std::ostream& out, const VLGuiNotifyingWidgetHelper& helper);

private:
    ctl_vector<VLGuiWidgetListener*> listeners_;
};
