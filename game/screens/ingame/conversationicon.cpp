/*
 * Shows a button for a conversation waiting to be started and passes that conversation to the
 * battle when it begins. The icon observes the protagonists and deletes itself when one of them
 * goes. A click or the focus key only centres the camera on the first protagonist; the initiate
 * key starts the conversation at once or first sends the second protagonist to the first. Both
 * ways end in handOver, which releases the conversation and deletes the icon, so no member may be
 * touched after it. A follow order that outlives the icon learns of this through the shared
 * pArrival_ cell.
 */
#include "game/screens/ingame/conversationicon.hpp"

#include "game/screens/ingame/conversationactions.hpp"
#include "game/screens/ingame/conversationdescriptor.hpp"
#include "game/screens/ingame/ingame.hpp"
#include "game/screens/ingame/ingamescaffold.hpp"
#include "game/screens/ingame/ioperationsminister.hpp"
#include "game/screens/ingame/resourcebank.hpp"

#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/scaffoldroot.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/cameras/cameras.hpp"
#include "game/logic/cameras/motioncontrol.hpp"
#include "game/logic/orders/followoperation.hpp"
#include "game/logic/services/persistence.hpp"

#include "game/data/objectdata.hpp"
#include "gui/resourcestring.hpp"
#include "gui/translator.hpp"
#include "gui/translatormanager.hpp"
#include "maths/point3d.hpp"
#include "maths/transform2d.hpp"
#include "render/texmanager.hpp"
#include "render/texture.hpp"
#include "simulation/truecondition.hpp"
#include "utility/textutilities.hpp"
#include "world/entity.hpp"
#include "world/materialvariant.hpp"

#include <algorithm>
#include <sstream>

namespace
{
// These must match the command numbers the "VLGuiConversationIcon" translator gives for its keys.
constexpr std::int32_t FOCUS_CAMERA = 1;
constexpr std::int32_t INITIATE = 2;

MexPoint3d positionOf(const VLLogActor& actor)
{
    MexPoint3d position;
    actor.position(&position);
    return position;
}

const GuiTranslator* translator()
{
    // Looked up once, on first use; a null found then stays for the whole run and leaves every key
    // unhandled.
    static const GuiTranslator* pTranslator = GuiTranslatorManager::instance().translator("VLGuiConversationIcon");
    return pTranslator;
}
} // namespace

VLGuiConversationIconI::VLGuiConversationIconI(VLGuiConversationDescriptorI* pConversation,
                                               GuiW4dBoundedIdMapper& idMapper, VLGuiResourceBank& bank,
                                               const VLGuiDialogData& dialog, VLGuiIngameScaffold& scaffold,
                                               VLGuiIngameCommandGroup& commandGroup, VLGuiIngame& battle)
    : VLGuiOverlayButton(idMapper, dialog.itemData("Conversation_Icon"), dialog.itemData("Conversation_Icon_Tooltip"),
                         scaffold, commandGroup, -1, false),
      pConversation_(pConversation),
      protagonists_(pConversation->protagonists()),
      pBank_(&bank),
      pScaffold_(&scaffold),
      pIconItem_(&dialog.itemData("Conversation_Icon")),
      pBattle_(&battle),
      pArrival_(std::make_shared<VLGuiConversationIconI*>(this))
{
    // Slots may be null. Each attach is paired with a detach in the destructor, except for an
    // actor that beNotified has cleared.
    for (VLLogActor* pActor : protagonists_)
        if (pActor)
            pActor->attach(this);
    place(bank.addEntry(this));

    const ctl_vector<string> key = pIconItem_->property("Placeholder_Texture_Key");
    const std::string placeholder = key.empty() ? std::string() : std::string(key[0].c_str());
    // The speech texture is named after the prime actor's physical data; without a prime actor or
    // a texture key the placeholder stays.
    if (const VLLogActor* pPrime = pConversation_->primeActor(); pPrime && !placeholder.empty())
    {
        const std::string name = "speech_" + std::string(pPrime->physicalData().name().c_str()) + "_a.tga";
        const RenTexture speech = RenTexManager::instance().createTexture(name);
        replaceTexturesWithPrefix(entity(), placeholder, speech);
    }

    // Only a conversation that cannot be repeated registers a request action with the persistence.
    if (!pConversation_->repeatable())
    {
        pRequestAction_ = VLGuiRequestConversationActionI::createFromDescriptor(
            new SimTrueCondition(pConversation_->fileName()), true, *pConversation_);
        VLLogPersistence::instance().addConversationAction(pRequestAction_);
    }
}

VLGuiConversationIconI::~VLGuiConversationIconI()
{
    *pArrival_ = nullptr;
    // After handOver the conversation is already released, so this is passed over and the request
    // action stays registered. Only an icon that goes without starting its conversation withdraws
    // it.
    if (pConversation_ && pRequestAction_)
    {
        VLLogPersistence::instance().removeConversationAction(pRequestAction_);
        delete pRequestAction_;
    }
    for (VLLogActor* pActor : protagonists_)
        if (pActor)
            pActor->detach(this);
    pBank_->removeEntry(this);
}

void VLGuiConversationIconI::place(const MexTransform2d& slot)
{
    entity().localTransform(pScaffold_->root().itemTransform(slot, pIconItem_->depth()));
}

string VLGuiConversationIconI::entryName() const
{
    // The conversation is null from handOver's release until the icon is gone.
    return pConversation_ ? pConversation_->fileName() : string();
}

bool VLGuiConversationIconI::beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t)
{
    if (event != 0)
        return true;
    const auto it = std::find_if(protagonists_.begin(), protagonists_.end(),
                                 [pSubject](VLLogActor* pActor) { return pActor && static_cast<W4dSubject*>(pActor) == pSubject; });
    if (it == protagonists_.end())
    {
        utlReportInformationLevel1("VLGuiConversationIconI::beNotified - didn't find subject in actors_ list.\n");
        return true;
    }
    // The going actor detaches this observer itself.
    *it = nullptr;
    // The slot was cleared first so that the destructor detaches only from the other protagonists.
    // After this line nothing may use a member.
    delete this;
    return false;
}

void VLGuiConversationIconI::arrived()
{
    handOver();
}

void VLGuiConversationIconI::clicked()
{
    centreCamera();
}

bool VLGuiConversationIconI::unhandledButtonCursorKeyEvent(const DevKeyEvent& event)
{
    std::int32_t command = 0;
    if (!translator() || !translator()->translate(event, &command))
        return false;
    if (command == FOCUS_CAMERA)
    {
        centreCamera();
        return true;
    }
    if (command != INITIATE)
        return false;
    // This may delete the icon, so only a constant is returned afterwards.
    initiate();
    return true;
}

string VLGuiConversationIconI::toolTipText() const
{
    const std::int32_t id = pConversation_ ? pConversation_->displayStringId() : 0;
    return GuiResourceString(1006, GuiResourceString(std::uint32_t(id)).text()).text();
}

void VLGuiConversationIconI::centreCamera() const
{
    VLLogActor* pFirst = protagonists_.empty() ? nullptr : protagonists_[0];
    // A negative index means there is no current camera whose motion control could be asked for.
    if (!pFirst || VLLogCameras::instance().currentCameraIndex() < 0)
        return;
    VLLogKeyboardMotionControl& control = VLLogCameras::instance().currentMotionControl();
    control.moveTo(positionOf(*pFirst));
    // Keys tapped in the same frame would move it off again.
    control.resetCommands();
}

void VLGuiConversationIconI::initiate()
{
    VLLogActor* pFirst = protagonists_.size() > 0 ? protagonists_[0] : nullptr;
    VLLogActor* pWalker = protagonists_.size() > 1 ? protagonists_[1] : nullptr;
    // The squares are compared, strictly: with a radius of 10, a walker 6 and 8 away on two axes
    // gives 100, which is not below 100, so he still walks.
    const float radius = pConversation_->iconDistance();
    // Without a second protagonist there is nobody to walk.
    if (!pFirst || !pWalker || positionOf(*pWalker).sqrEuclideanDistance(positionOf(*pFirst)) < radius * radius)
    {
        handOver();
        return;
    }
    // The order holds only a weak reference. If the key is pressed twice, two orders are issued;
    // the first arrival deletes the icon and the second finds nothing to call.
    const std::weak_ptr<VLGuiConversationIconI*> arrival = pArrival_;
    auto* pFollow = new VLLogFollowOperation(
        pWalker, pFirst,
        [arrival] {
            if (const auto pIcon = arrival.lock(); pIcon && *pIcon)
                (*pIcon)->arrived();
        },
        radius);
    pFollow->setFollowUntilDeathOrTermination(true);
    VLGuiIOperationsMinister::issue(*pWalker, pFollow, 0);
}

void VLGuiConversationIconI::handOver()
{
    // Releasing comes before the delete, or the destructor would still see a conversation and
    // withdraw its request action.
    pBattle_->setPendingConversation(pConversation_.release());
    delete this;
}
