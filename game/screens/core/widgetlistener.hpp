#pragma once
// VLGuiWidgetListener: what hears of a game widget that changed or was used (a button clicked, a
// list box's new selection, a slider's new value, a popup closed). A screen is usually the listener
// of its widgets. A listener must remove itself from its widgets before it is deleted.

class VLGuiNotifyingWidget;

class VLGuiWidgetListener
{
public:
    virtual ~VLGuiWidgetListener() = default;

    virtual void widgetNotified(VLGuiNotifyingWidget* pWidget) = 0;
};
