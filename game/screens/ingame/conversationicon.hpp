#pragma once
// VLGuiConversationIconI: a conversation waiting for the player, shown in the overlay's
// conversation bank by the speech picture of its prime actor ("speech_" + class + "_a.tga" over
// the textures of the item "Conversation_Icon" whose names begin with its
// "Placeholder_Texture_Key"), with a tooltip (string 1006 naming the conversation's text). A click,
// or command 1 of the translator "VLGuiConversationIcon", centres the camera on the first
// protagonist; command 2 starts the conversation at once when the second protagonist stands
// within the conversation's distance of the first, and otherwise orders it to walk there and
// starts the conversation on arrival. It owns the conversation until it hands it to the battle
// (and then deletes itself), and deletes itself when a protagonist goes.
//
// While it owns a conversation that cannot be offered again by its script, a request action for
// it is kept with the logic's saved conversation actions, so that a loaded game offers it again.

#include "game/screens/ingame/overlaybutton.hpp"
#include "game/screens/ingame/resourcebankentry.hpp"

#include "world/observer.hpp"

#include "containers/pvector.hpp"

#include <memory>

class VLGuiConversationDescriptorI;
class VLGuiDialogData;
class VLGuiIngame;
class VLGuiRequestConversationActionI;
class VLGuiResourceBank;
class VLLogActor;

class VLGuiConversationIconI : public VLGuiOverlayButton, public VLGuiResourceBankEntry, public W4dObserver
{
public:
    // Takes the conversation over; places itself in the bank.
    VLGuiConversationIconI(VLGuiConversationDescriptorI* pConversation, GuiW4dBoundedIdMapper& idMapper,
                           VLGuiResourceBank& bank, const VLGuiDialogData& dialog, VLGuiIngameScaffold& scaffold,
                           VLGuiIngameCommandGroup& commandGroup, VLGuiIngame& battle);
    ~VLGuiConversationIconI() override;

    void place(const MexTransform2d& slot) override;
    // The conversation's file name.
    string entryName() const override;
    bool hasConversation() const { return pConversation_ != nullptr; }
    const VLGuiConversationDescriptorI* conversation() const { return pConversation_.get(); }
    VLGuiRequestConversationActionI* requestAction() const { return pRequestAction_; }

    // A protagonist's deletion deletes the icon.
    bool beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t data) override;
    // The walker is there: the conversation goes to the battle and the icon goes.
    void arrived();

protected:
    void clicked() override;
    bool unhandledButtonCursorKeyEvent(const DevKeyEvent& event) override;
    string toolTipText() const override;

private:
    void centreCamera() const;
    void initiate();
    void handOver();

    std::unique_ptr<VLGuiConversationDescriptorI> pConversation_;
    ctl_pvector<VLLogActor> protagonists_;
    VLGuiResourceBank* pBank_;
    VLGuiIngameScaffold* pScaffold_;
    const VLGuiDialogItemData* pIconItem_;
    VLGuiIngame* pBattle_;
    VLGuiRequestConversationActionI* pRequestAction_ = nullptr;
    // What a walk order calls back through; cleared when the icon goes.
    std::shared_ptr<VLGuiConversationIconI*> pArrival_;
};
