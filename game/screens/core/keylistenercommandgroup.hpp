#pragma once
// VLGuiKeyListenerCommandGroup: the command group that menu screens hand to their dialog
// scaffolds. Every key event and character that the drag handler, the focused handler, the
// hovered target and the focused handler's shortcut declined goes to its key listeners in the
// order they were added, until one consumes it. A listener may be added more than once: it then
// hears an event once for each entry. The listeners of a copy of the list are told, so that a
// listener may add or remove listeners, itself included, while it is told.
//
// While it restricts picking, only entities whose client data is the pick client data can come
// under the pointer (an object being dragged picks only its drop places).

#include "gui/w4dcommandgroup.hpp"

#include "containers/vector.hpp"

#include <cstdint>
#include <iosfwd>
#include <memory>

class VLGuiClientDataFilter;
class VLGuiKeyListener;

class VLGuiKeyListenerCommandGroup : public GuiW4dCommandGroup
{
public:
    VLGuiKeyListenerCommandGroup();
    ~VLGuiKeyListenerCommandGroup() override;

    string name() const override { return "VLGuiKeyListenerCommandGroup"; }

    // Not owned; appended, also when present already.
    void addListener(VLGuiKeyListener* pListener);
    // The first entry of it; nothing when absent.
    void removeListener(VLGuiKeyListener* pListener);

    void setRestrictPicking(bool restrict);
    bool restrictsPicking() const;
    void setPickClientData(std::uint32_t clientData);
    std::uint32_t pickClientData() const;

    friend std::ostream& operator<<(std::ostream& out, const VLGuiKeyListenerCommandGroup& group);

protected:
    bool unhandledKeyEvent(const DevKeyEvent& event, bool& playSound) override;
    bool unhandledCharEvent(const DevCharEvent& event, bool& playSound) override;
    W4dLineTestFilter& lineTestFilter(W4dScene* pScene) override;

private:
    bool restrictPicking_ = false;
    std::unique_ptr<VLGuiClientDataFilter> pFilter_;
    ctl_vector<VLGuiKeyListener*> listeners_;
};
