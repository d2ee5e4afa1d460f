#pragma once
// VLGuiNotifyingWidget: a game widget that tells its listeners when it changes or is used. Every
// widget forwards both operations to its VLGuiNotifyingWidgetHelper.

class VLGuiWidgetListener;

class VLGuiNotifyingWidget
{
public:
    virtual ~VLGuiNotifyingWidget() = default;

    virtual void addListener(VLGuiWidgetListener* pListener) = 0;
    virtual void removeListener(VLGuiWidgetListener* pListener) = 0;
};
