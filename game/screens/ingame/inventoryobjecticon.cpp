/*
 * Shows a stack of inventory objects of one kind as a button in a resource bank and turns orders
 * on the battlefield into dropping, giving or using the top object. A click makes the icon the
 * current resource, after which the order methods act and the cursor methods tell which cursor to
 * show. The icon observes the objects it holds without owning them: their notifications shrink the
 * stack, and an empty stack ends the icon. The derived icon takes useable objects, counts their
 * remaining uses instead of the objects, and lets a command use one on the local wizard.
 */
#include "game/screens/ingame/inventoryobjecticon.hpp"

#include "game/screens/ingame/cursormanager.hpp"
#include "game/screens/ingame/cursormode.hpp"
#include "game/screens/ingame/ingamecommandgroup.hpp"
#include "game/screens/ingame/ingamescaffold.hpp"
#include "game/screens/ingame/inventoryview.hpp"
#include "game/screens/ingame/resourcebank.hpp"
#include "game/screens/ingame/resourcemanager.hpp"

#include "game/screens/core/dialogart.hpp"
#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/dialogtext.hpp"
#include "game/screens/core/scaffoldroot.hpp"
#include "game/screens/core/tooltip.hpp"
#include "game/screens/core/widgetproperties.hpp"
#include "game/screens/core/widgetstate.hpp"

#include "game/data/entityidregistry.hpp"
#include "game/data/handheldobjectstore.hpp"
#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/corpse.hpp"
#include "game/logic/actors/inventoryobject.hpp"
#include "game/logic/scenario/controller.hpp"
#include "game/logic/scenario/scenario.hpp"

#include "base/debugprint.hpp"
#include "gui/autotabnavigator.hpp"
#include "gui/inputeventmanager.hpp"
#include "gui/manager.hpp"
#include "gui/resourcestring.hpp"
#include "gui/sound.hpp"
#include "gui/translator.hpp"
#include "gui/translatormanager.hpp"
#include "gui/w4dboundedidmapper.hpp"
#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "motion/linearmotionplan.hpp"
#include "render/scale.hpp"
#include "render/texmanager.hpp"
#include "render/texture.hpp"
#include "render/txwlayout.hpp"
#include "world/entity.hpp"
#include "world/entityplan.hpp"
#include "world/manager.hpp"
#include "world/uvplans.hpp"

#include <algorithm>
#include <ostream>
#include <string>

namespace
{
// A year: the picture holds for as long as a battle could.
constexpr double PICTURE_DURATION = 31536000.0;
constexpr std::uint32_t PICTURE_ANIMATION_ID = 1;
// Marks the flight to a slot, so that place() can clear an earlier flight without naming the
// picture's animation.
constexpr std::uint32_t FLIT_ANIMATION_ID = 26;
constexpr std::int32_t USE_COMMAND = 1;
// Event 1 of an object with these data: it left its owner, it was used.
constexpr std::int32_t OBJECT_LEFT_OWNER = 5;
constexpr std::int32_t OBJECT_USED = 6;

// A missing number reads as 0, which for "Max_Flit_Speed" means that the icon jumps to its slot
// instead of flying.
float firstNumber(const VLGuiDialogItemData& item, std::string_view name)
{
    float value = 0.0f;
    return vlGuiFirstNumber(item, name, &value) ? value : 0.0f;
}

// Orders useable objects by their client data, the lower value first.
bool byWorldId(const VLLogUseableInventoryObject* pA, const VLLogUseableInventoryObject* pB)
{
    return pA->clientData() < pB->clientData();
}
} // namespace

// Holds the icon's model and the state its methods share. It owns the model and the cursor
// registered for it; the objects, the bank, the view, the id mapper and the dialog items are
// borrowed and must outlive it or be let go first.
class VLGuiInventoryIconVisual
{
public:
    VLGuiInventoryIconVisual(const VLPhysInventoryObjectData& data, const VLGuiDialogData& dialog,
                             VLGuiIngameScaffold& scaffold, VLGuiIngameCommandGroup& commandGroup,
                             VLGuiResourceBank& bank, VLGuiInventoryView& view, GuiW4dBoundedIdMapper& idMapper,
                             const MexTransform2d& slot, std::uint32_t pickId);
    ~VLGuiInventoryIconVisual();
    VLGuiInventoryIconVisual(const VLGuiInventoryIconVisual&) = delete;
    VLGuiInventoryIconVisual& operator=(const VLGuiInventoryIconVisual&) = delete;

    const VLGuiScaffoldRootBase& root() const { return pScaffold->root(); }
    void showPicture();

    W4dEntity* pModel = nullptr;
    VLGuiDialogText* pNumberText = nullptr;
    const VLPhysInventoryObjectData* pData;
    bool selected = false;
    // The number under which the cursor manager knows this icon's cursor; the cursor methods
    // return it, and the destructor removes it.
    std::uint32_t cursorMode = 0;
    // In order of arrival, so the last one added is the top object and the first to be given,
    // dropped or used.
    std::vector<VLLogInventoryObject*> objects;
    VLGuiIngameScaffold* pScaffold;
    VLGuiResourceManager* pResourceManager;
    VLGuiResourceBank* pBank;
    VLGuiInventoryView* pView;
    GuiW4dBoundedIdMapper* pIdMapper;
    const VLGuiDialogItemData* pIconItem;
    const VLGuiDialogItemData* pToolTipItem;
    // Seconds a flight takes at the least, however short the way.
    double minFlitTime = 0.0;
    float maxFlitSpeed = 0.0f;
    // Whether the icon's own picture was found and put on the model.
    bool picture = false;
};

// The object data name the dialog item that gives the model and depth, so a dialog needs one such
// item for each icon model. The scaffold pointer is set among the initialisers because root() is
// used from the first statements on.
VLGuiInventoryIconVisual::VLGuiInventoryIconVisual(const VLPhysInventoryObjectData& data,
                                                   const VLGuiDialogData& dialog, VLGuiIngameScaffold& scaffold,
                                                   VLGuiIngameCommandGroup& commandGroup, VLGuiResourceBank& bank,
                                                   VLGuiInventoryView& view, GuiW4dBoundedIdMapper& idMapper,
                                                   const MexTransform2d& slot, std::uint32_t pickId)
    : pData(&data),
      pScaffold(&scaffold),
      pResourceManager(&commandGroup.resourceManager()),
      pBank(&bank),
      pView(&view),
      pIdMapper(&idMapper),
      pIconItem(&dialog.itemData(data.iconModelName().view())),
      pToolTipItem(&dialog.itemData("Inventory_Object_Icon_Tooltip"))
{
    const VLGuiDialogItemData& numbering = dialog.itemData("Inventory_Object_Icon_Numbering");
    pModel = new W4dEntity(vlGuiArtPrototype(pIconItem->model(), pIconItem), root().rootEntity(),
                           root().itemTransform(slot, pIconItem->depth()));
    // The pick id travels as the model's client data, and the icon's destructor reads it back from
    // there to free it in the mapper.
    pModel->clientData(pickId);
    VLPhysEntityIdRegistry::instance().assignGuiId(*pModel);

    maxFlitSpeed = firstNumber(*pIconItem, "Max_Flit_Speed");
    minFlitTime = firstNumber(*pIconItem, "Min_Flit_Time");
    showPicture();

    const float cursorScale = float(data.cursorScale());
    RenScale scale;
    scale.x(cursorScale);
    scale.y(cursorScale);
    scale.z(cursorScale);
    scale.recomputeFlags();
    // Each icon registers a cursor of its own, made from the object's cursor model at its uniform
    // scale.
    cursorMode = scaffold.cursorManager().addCursor(vlGuiArtPrototype(data.cursorModelName(), nullptr), scale);

    // A kind with a single shot that does not aggregate gets no number, and refreshNumber() then
    // does nothing.
    if (data.shots() > 1 || data.isAggregable())
    {
        MexTransform3d place;
        // The numbering item is placed in dialog terms, but the text hangs under the model. Its
        // place is therefore worked out relative to an icon at the default transform and depth 0,
        // not to the present slot, which gives the number the same offset from the model in
        // whichever slot the icon stands.
        root().itemTransform(MexTransform2d(), 0.0f)
            .transformInverse(root().itemTransform(numbering.position(), numbering.depth()), place);
        pNumberText = new VLGuiDialogText(numbering, pModel, place, "");
        // The stack is still empty here; the first object added replaces the zero.
        pNumberText->setText("0");
    }
    playWidgetStateAnimation(pModel, VLGuiWidgetState::ON_INACTIVE);
}

VLGuiInventoryIconVisual::~VLGuiInventoryIconVisual()
{
    // A tooltip shown for this icon is attached to the model, so it is hidden before the model
    // goes.
    if (GuiInputEventManager* pManager = GuiManager::instance().inputEventManager())
        pManager->hideToolTip();
    pScaffold->cursorManager().removeCursor(cursorMode);
    // The number and a tooltip go with it.
    delete pModel;
}

// Looks for three tokens: the atlas, the name of the placeholder picture in its layout, and the
// model link that wears it. If a token, the layout, one of the two pictures or the link is
// missing, the model stays as it is and no picture is reported.
void VLGuiInventoryIconVisual::showPicture()
{
    const ctl_vector<string> tokens = pIconItem->property("TXW_Placeholder_Texture");
    if (tokens.size() < 3)
        return;
    const RenTexture atlas = RenTexManager::instance().createTexture(tokens[0].view());
    std::size_t placeholder = 0;
    std::size_t icon = 0;
    W4dEntity* pLink = nullptr;
    // The order of the tests matters: the layout is read after hasLayout(), and a link is sought
    // after the model proves to be composite.
    if (!atlas.hasLayout() || !atlas.layout()->find(tokens[1].view(), placeholder) ||
        !atlas.layout()->find(pData->iconTextureName().view(), icon) || !pModel->isComposite() ||
        !pModel->findLink(tokens[2].view(), &pLink))
        return;
    // Moves the link's texture coordinates from the placeholder's area of the atlas to that of the
    // object's picture.
    picture = addTextureWelderUVPlan(pLink, atlas, placeholder, icon, 0.0, 1, PICTURE_ANIMATION_ID,
                                     PICTURE_DURATION, 0);
}

// VLGuiInventoryIcon

VLGuiInventoryIcon::VLGuiInventoryIcon(const VLPhysInventoryObjectData& data, GuiW4dBoundedIdMapper& idMapper,
                                       VLGuiResourceBank& bank, VLGuiInventoryView& view,
                                       const VLGuiDialogData& dialog, VLGuiIngameScaffold& scaffold,
                                       VLGuiIngameCommandGroup& commandGroup)
    : GuiPushButton(&commandGroup.navigator()), pIdMapper_(&idMapper)
{
    // The id and the slot come first because the visual's constructor needs both. The bank thus
    // gets the icon before its visual exists, and must not call place() or entryName() from
    // addEntry(), as both read the visual.
    pickId_ = idMapper.add(this);
    const MexTransform2d& slot = bank.addEntry(this);
    pVisual_ = std::make_unique<VLGuiInventoryIconVisual>(data, dialog, scaffold, commandGroup, bank, view, idMapper,
                                                          slot, pickId_);
    view.addIcon(this);
    // A campaign artifact still gets its slot and its place in the view, but its button is
    // disabled.
    if (VLPhysHandHeldObjectDataStore::instance().isCampaignArtifact(data.name().view()))
        setDisabled(true);
}

VLGuiInventoryIcon::~VLGuiInventoryIcon()
{
    VLGuiInventoryIconVisual& visual = *pVisual_;
    // The icon stops being the current resource before it is taken apart. It is then detached from
    // the objects still held, which would otherwise notify a deleted observer, and the visual goes
    // last because the steps before it read their pointers from it.
    visual.pResourceManager->releaseResource(this);
    pIdMapper_->remove(std::uint32_t(visual.pModel->clientData()));
    for (VLLogInventoryObject* pObject : visual.objects)
        pObject->detach(this);
    visual.objects.clear();
    visual.pBank->removeEntry(this);
    visual.pView->removeIcon(this);
    pVisual_.reset();
}

VLGuiInventoryIconVisual& VLGuiInventoryIcon::visual() const
{
    return *pVisual_;
}

VLLogInventoryObject* VLGuiInventoryIcon::topObject() const
{
    return pVisual_->objects.empty() ? nullptr : pVisual_->objects.back();
}

void VLGuiInventoryIcon::orderToPoint(const MexPoint3d& point)
{
    if (VLLogInventoryObject* pTop = topObject())
        // The object's leaving reaches this icon, which may go with it.
        pTop->placeInWorld(MexTransform3d(point));
}

void VLGuiInventoryIcon::orderOntoHandHeld(VLLogHandHeldObject& object)
{
    orderToPoint(object.position());
}

void VLGuiInventoryIcon::orderOntoCorpse(VLLogCorpse& corpse)
{
    orderToPoint(corpse.globalTransform().position());
}

void VLGuiInventoryIcon::orderOntoActor(VLLogActor& actor)
{
    VLLogInventoryObject* pTop = topObject();
    // A refusal leaves the stack and the selection untouched. An accepted gift can bring the
    // object's leaving back to this icon, so nothing of the icon is read afterwards.
    if (pTop && pTop->canBeGivenTo(actor))
        pTop->giveTo(actor);
}

std::int32_t VLGuiInventoryIcon::defaultCursor() const
{
    return DEFAULT_CURSOR;
}

std::int32_t VLGuiInventoryIcon::cursorForPoint(const MexPoint3d&) const
{
    return std::int32_t(pVisual_->cursorMode);
}

std::int32_t VLGuiInventoryIcon::cursorForHandHeld(const VLLogHandHeldObject& object) const
{
    return cursorForPoint(object.position());
}

std::int32_t VLGuiInventoryIcon::cursorForCorpse(const VLLogCorpse&) const
{
    return std::int32_t(pVisual_->cursorMode);
}

std::int32_t VLGuiInventoryIcon::cursorForActor(const VLLogActor& actor) const
{
    const VLLogInventoryObject* pTop = topObject();
    // Asks the same question as orderOntoActor(), so the icon's own cursor appears just where the
    // order would do something.
    return pTop && pTop->canBeGivenTo(actor) ? std::int32_t(pVisual_->cursorMode) : DEFAULT_CURSOR;
}

void VLGuiInventoryIcon::activate()
{
    // The selected state changes here and in deactivate(), not in clicked(), which merely asks the
    // resource manager to take the icon.
    pVisual_->selected = true;
    playWidgetStateAnimation(pVisual_->pModel, VLGuiWidgetState::ON_ACTIVE);
}

void VLGuiInventoryIcon::deactivate()
{
    pVisual_->selected = false;
    playWidgetStateAnimation(pVisual_->pModel, VLGuiWidgetState::ON_INACTIVE);
}

bool VLGuiInventoryIcon::wantsLeftClick() const
{
    return true;
}

void VLGuiInventoryIcon::leftClick()
{
    // Puts the resource down without giving an order.
    pVisual_->pResourceManager->releaseResource(this);
}

bool VLGuiInventoryIcon::acceptsNonUseable(const VLLogNonUseableInventoryObject& object) const
{
    // Kinds are compared by the address of their data: two data objects with equal contents would
    // still count as different kinds.
    return &object.objectData() == pVisual_->pData;
}

bool VLGuiInventoryIcon::acceptsUseable(const VLLogUseableInventoryObject& object) const
{
    return &object.objectData() == pVisual_->pData;
}

void VLGuiInventoryIcon::addNonUseable(VLLogNonUseableInventoryObject& object)
{
    add(object);
}

void VLGuiInventoryIcon::addUseable(VLLogUseableInventoryObject& object)
{
    add(object);
}

void VLGuiInventoryIcon::removeObject(VLLogInventoryObject& object)
{
    remove(object);
}

// The object enters the list before the number is refreshed, since the base count() is the list's
// length. The same object must not be added twice.
void VLGuiInventoryIcon::add(VLLogInventoryObject& object)
{
    pVisual_->objects.push_back(&object);
    object.attach(this);
    refreshNumber();
}

// Takes an object off the stack and ends the icon with the last one. With three objects, one
// removal leaves two and the number shows the new count; with one, the list becomes empty and the
// icon is deleted, at once or after the dispatch. Callers must not touch the icon after this
// returns.
void VLGuiInventoryIcon::remove(VLLogInventoryObject& object)
{
    object.detach(this);
    std::vector<VLLogInventoryObject*>& objects = pVisual_->objects;
    objects.erase(std::remove(objects.begin(), objects.end(), &object), objects.end());
    if (!objects.empty())
        refreshNumber();
    else if (GuiInputEventManager* pManager = GuiManager::instance().inputEventManager(); pManager && handlingInput_)
        // The event that used the object up is still on this icon: it goes after the dispatch.
        pManager->deleteAfterDispatch(this);
    else
        delete this;
}

// Virtual in effect: refreshNumber() shows what the derived class counts, not necessarily the
// number of objects.
std::size_t VLGuiInventoryIcon::count() const
{
    return pVisual_->objects.size();
}

void VLGuiInventoryIcon::refreshNumber()
{
    if (VLGuiDialogText* pText = pVisual_->pNumberText)
        pText->setText(std::to_string(count()));
}

void VLGuiInventoryIcon::clicked()
{
    pVisual_->pResourceManager->setResource(this);
}

CtlCountedPtr<GuiToolTip> VLGuiInventoryIcon::toolTip()
{
    VLGuiInventoryIconVisual& visual = *pVisual_;
    // A new tooltip is made on each request and handed over in the counted pointer; the icon keeps
    // no pointer to it.
    auto* pToolTip = new VLGuiToolTip(visual.pModel, visual.root(), *visual.pToolTipItem);
    pToolTip->setText(GuiResourceString(std::uint32_t(visual.pData->displayStringId())).text().view());
    return CtlCountedPtr<GuiToolTip>(pToolTip);
}

void VLGuiInventoryIcon::place(const MexTransform2d& slot)
{
    VLGuiInventoryIconVisual& visual = *pVisual_;
    W4dEntity& model = *visual.pModel;
    const MexTransform3d target = visual.root().itemTransform(slot, visual.pIconItem->depth());
    // Besides choosing the jump, this keeps a zero speed out of the division below.
    if (visual.maxFlitSpeed <= 0.0f)
    {
        model.localTransform(target);
        return;
    }
    // An earlier flight is cleared first, so that two motions do not pull at the model; the new
    // one starts from the model's local transform at this moment.
    model.clearAnimation(FLIT_ANIMATION_ID);
    const MexTransform3d from = model.localTransform();
    const double distance = from.position().euclideanDistance(target.position());
    // The way is flown at the maximum speed unless that would be quicker than the minimum time.
    // With a distance of 3, a speed of 10 and a minimum of 0.5, the way needs 0.3 seconds and the
    // flight lasts 0.5; at a distance of 20 it lasts 2.
    const double duration = std::max(distance / visual.maxFlitSpeed, visual.minFlitTime);
    model.entityPlanForEdit().motionPlan(W4dEntityPlan::MotionPlanPtr(new PhysLinearMotionPlan(from, target, duration)),
                                         W4dManager::instance().time(), 1, FLIT_ANIMATION_ID);
}

string VLGuiInventoryIcon::entryName() const
{
    return pVisual_->pData->name();
}

// Event 0 and the leaving of the owner both take the object off the stack; other events keep the
// observation going. The cast holds because add() attaches the icon to inventory objects alone.
// removeObject() is called virtually, so a derived icon can tidy its own list first.
bool VLGuiInventoryIcon::beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t data)
{
    if (event == 0 || (event == 1 && data == OBJECT_LEFT_OWNER))
    {
        // May delete this icon.
        removeObject(*static_cast<VLLogInventoryObject*>(pSubject));
        return false;
    }
    return true;
}

const std::vector<VLLogInventoryObject*>& VLGuiInventoryIcon::objects() const
{
    return pVisual_->objects;
}

const VLPhysInventoryObjectData& VLGuiInventoryIcon::data() const
{
    return *pVisual_->pData;
}

bool VLGuiInventoryIcon::isSelected() const
{
    return pVisual_->selected;
}

std::uint32_t VLGuiInventoryIcon::cursorMode() const
{
    return pVisual_->cursorMode;
}

W4dEntity& VLGuiInventoryIcon::model() const
{
    return *pVisual_->pModel;
}

const VLGuiDialogText* VLGuiInventoryIcon::numberText() const
{
    return pVisual_->pNumberText;
}

bool VLGuiInventoryIcon::showsPicture() const
{
    return pVisual_->picture;
}

double VLGuiInventoryIcon::minFlitTime() const
{
    return pVisual_->minFlitTime;
}

float VLGuiInventoryIcon::maxFlitSpeed() const
{
    return pVisual_->maxFlitSpeed;
}

std::ostream& operator<<(std::ostream& out, const VLGuiInventoryIcon& icon)
{
    baseWriteDebugStart(out, "VLGuiInventoryIcon", &icon);
    out << icon.entryName() << " x " << icon.count() << std::endl;
    baseWriteDebugEnd(out, "VLGuiInventoryIcon", &icon);
    return out;
}

// VLGuiInventoryObjectIcon

VLGuiInventoryObjectIcon::VLGuiInventoryObjectIcon(const VLPhysInventoryObjectData& data,
                                                   GuiW4dBoundedIdMapper& idMapper, VLGuiResourceBank& bank,
                                                   VLGuiInventoryView& view, const VLGuiDialogData& dialog,
                                                   VLGuiIngameScaffold& scaffold,
                                                   VLGuiIngameCommandGroup& commandGroup)
    : VLGuiInventoryIcon(data, idMapper, bank, view, dialog, scaffold, commandGroup)
{
}

VLGuiInventoryObjectIcon::~VLGuiInventoryObjectIcon() = default;

// Together with the empty addNonUseable() this keeps objects without uses out of the stack, even
// when their data match.
bool VLGuiInventoryObjectIcon::acceptsNonUseable(const VLLogNonUseableInventoryObject&) const
{
    return false;
}

void VLGuiInventoryObjectIcon::addNonUseable(VLLogNonUseableInventoryObject&) {}

// Keeps a second list, sorted by client data, beside the base list in order of arrival: with 4 and
// 9 present, 7 goes between them. It is filled before add(), because add() refreshes the number
// and count() sums this list.
void VLGuiInventoryObjectIcon::addUseable(VLLogUseableInventoryObject& object)
{
    if (std::find(useable_.begin(), useable_.end(), &object) == useable_.end())
        useable_.insert(std::upper_bound(useable_.begin(), useable_.end(), &object, byWorldId), &object);
    add(object);
}

void VLGuiInventoryObjectIcon::removeObject(VLLogInventoryObject& object)
{
    // Must come before remove(), which may delete the icon and otherwise refreshes the number from
    // this list.
    useable_.erase(std::remove(useable_.begin(), useable_.end(), &object), useable_.end());
    remove(object);
}

// Adds up the uses left: two objects with 3 and 2 uses show 5. An empty list gives 0.
std::size_t VLGuiInventoryObjectIcon::count() const
{
    std::size_t uses = 0;
    for (const VLLogUseableInventoryObject* pObject : useable_)
        uses += pObject->usesLeft();
    return uses;
}

bool VLGuiInventoryObjectIcon::beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t data)
{
    // The object was used but stays with its owner, so just the number changes. Its uses are read
    // anew in count(), and the icon goes on observing it.
    if (event == 1 && data == OBJECT_USED)
    {
        refreshNumber();
        return true;
    }
    return VLGuiInventoryIcon::beNotified(pSubject, event, data);
}

const std::vector<VLLogUseableInventoryObject*>& VLGuiInventoryObjectIcon::useableObjects() const
{
    return useable_;
}

// False leaves the event to others when it is not the use command. Once it is, the answer is true
// even if there is no local wizard or no useable top object, so the key has no other effect.
bool VLGuiInventoryObjectIcon::unhandledButtonCursorKeyEvent(const DevKeyEvent& event)
{
    static const GuiTranslator* const pTranslator =
        GuiTranslatorManager::instance().translator("VLGuiInventoryObjectIcon");
    std::int32_t command = 0;
    if (!pTranslator || !pTranslator->translate(event, &command) || command != USE_COMMAND)
        return false;
    const VLLogScenario& scenario = VLLogScenario::instance();
    VLLogActor* pWizard = scenario.localRaceHasController() ? scenario.localController().wizard() : nullptr;
    // The cast gives null both for an empty stack and for a top object of another type; the test
    // below covers the two cases alike.
    auto* pTop = dynamic_cast<VLLogUseableInventoryObject*>(topObject());
    if (!pWizard || !pTop || std::find(useable_.begin(), useable_.end(), pTop) == useable_.end())
        return true;
    if (pTop->canBeUsedOn(*pWizard))
    {
        // Using up the last object can notify this icon in the middle of the call and empty its
        // stack. The flag tells remove() to leave the deletion to the input manager after the
        // dispatch, because this method still writes to the icon when useObject() returns.
        handlingInput_ = true;
        pWizard->useObject(*pTop);
        handlingInput_ = false;
    }
    else if (const ctl_vector<string> sound = visual().pIconItem->property("cannot_use_sound"); !sound.empty())
        playGuiSound(sound[0].view());
    return true;
}
