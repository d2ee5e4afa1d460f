/*
 * Plays one scripted conversation over the battle. start reads the elements, lends the battle
 * scene a cloned camera and takes over the clock, the cursor and the wizards; update then runs one
 * element at a time and passes the camera along. restoreBattle undoes the takeover, either after
 * the last element or from the destructor. The flags battleTaken_ and screenTaken_ record which of
 * start's steps are still to be undone. Level, scenes and protagonists have to be set before
 * start, which hands them on to the elements.
 */
#include "game/screens/ingame/conversationdescriptor.hpp"

#include "game/screens/ingame/conversationelement.hpp"
#include "game/screens/ingame/cursormanager.hpp"
#include "game/screens/ingame/ingame.hpp"
#include "game/screens/ingame/ingamescaffold.hpp"
#include "game/screens/ingame/subtitles.hpp"

#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogdatarepository.hpp"
#include "game/screens/core/scaffoldroot.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/cameras/cameras.hpp"
#include "game/logic/scenario/scenario.hpp"

#include "game/data/objectdata.hpp"
#include "render/viewportstate.hpp"
#include "simulation/manager.hpp"
#include "simulation/simtime.hpp"
#include "system/pathname.hpp"
#include "world/camera.hpp"
#include "world/manager.hpp"
#include "world/root.hpp"
#include "world/scene.hpp"
#include "world/scenemanager.hpp"
#include "world/soundmanager.hpp"
#include "world/subviewport.hpp"

#include <algorithm>
#include <ostream>

// The five slots exist as nulls from the beginning, so protagonist can index them before
// setProtagonists has run. The rate taken here is replaced when start succeeds.
VLGuiConversationDescriptorI::VLGuiConversationDescriptorI()
    : savedRate_(SimManager::instance().simTime().rate()), protagonists_(nProtagonists, static_cast<VLLogActor*>(nullptr))
{
}

namespace
{
constexpr std::int32_t backdropRootId = 34543;

W4dSceneManager& sceneManager()
{
    return *W4dManager::instance().sceneManager();
}

SimTime& simClock()
{
    return SimManager::instance().simTime();
}
} // namespace

// A conversation left before its end (its screen gone some other way) gives the battle back as
// its last update would, before the camera its element holds goes.
VLGuiConversationDescriptorI::~VLGuiConversationDescriptorI()
{
    // restoreBattle clears both flags, so a conversation played to its end enters neither branch.
    // The second branch serves a start whose script could not be used: it hid the overlay and the
    // cursor but took nothing else.
    if (battleTaken_)
    {
        restoreBattle();
        // Nor is the view left narrowed by a widescreen band that was never widened again.
        pBattleScene_->subViewport(nullptr);
        pBattleScene_->viewportState().setViewport(viewport_.x, viewport_.y, viewport_.width, viewport_.height);
    }
    else if (screenTaken_)
    {
        if (pOverlayScene_)
            pOverlayScene_->renderEnabled(true);
        pIngame_->ingameScaffold().cursorManager().show();
    }
    // Slots of deleted actors are already null through beNotified, so detach is called on living
    // ones only.
    for (VLLogActor* pActor : protagonists_)
        if (pActor)
            pActor->detach(this);
    if (pPrimeActor_)
        pPrimeActor_->detach(this);
    for (VLGuiConversationElement* pElement : elements_)
        delete pElement;
    elements_.clear();
    // restoreBattle leaves the background alone, so the black lasts until the descriptor goes.
    if (backgroundSaved_)
        sceneManager().backgroundColour(savedBackground_);
    // The subtitles were built on a reference to the overlay and so go before it.
    pSubtitles_.reset();
    pSubtitlesOverlay_.reset();
    if (pBackdropScene_)
    {
        // The manager has to let go of the scene before it is destroyed. The root follows last, as
        // the scene was built on it.
        sceneManager().removeScene(pBackdropScene_.get());
        pBackdropScene_.reset();
    }
    pBackdropRoot_.reset();
}

void VLGuiConversationDescriptorI::createBackdropScene()
{
    pBackdropRoot_ = std::make_unique<W4dRoot>(backdropRootId);
    pBackdropScene_ = std::make_unique<W4dScene>(pBackdropRoot_.get());
    sceneManager().addScene(0, pBackdropScene_.get());
    // The root owns its camera.
    auto* pCamera = new W4dPerspectiveCamera(&sceneManager(), pBackdropRoot_.get(), MexTransform3d());
    pBackdropScene_->camera(pCamera);
}

void VLGuiConversationDescriptorI::createSubtitles()
{
    // The subtitle file has the script's name with the extension "subtitles".
    SysPathName path(fileName_);
    path.setExtension("subtitles");
    const VLGuiDialogData& dialog = VLGuiDialogDataRepository::instance().dialogData("Ingame_Subtitles_Overlay");
    pSubtitlesOverlay_ = std::make_unique<VLGuiScaffoldRoot>(dialog);
    pSubtitles_ = std::make_unique<VLGuiSubtitles>(path, *pSubtitlesOverlay_, dialog.itemData("Subtitles_Text"));
}

// A script that fails to read or holds no element finishes the conversation at once, yet the
// overlay and the cursor are hidden all the same; the destructor then brings them back.
void VLGuiConversationDescriptorI::start(VLGuiIngame& ingame)
{
    pIngame_ = &ingame;
    const bool read = readConversationFile(SysPathName(fileName_), &ingame);
    if (!read || elements_.empty())
        finished_ = true;
    else
    {
        // The colour is taken before the subtitles' overlay is made, whose scene sets one of its own.
        savedBackground_ = sceneManager().backgroundColour();
        backgroundSaved_ = true;
        createBackdropScene();
        createSubtitles();
        sceneManager().backgroundColour(RenColour(0.0f, 0.0f, 0.0f, 1.0f));

        VLLogCameras& cameras = VLLogCameras::instance();
        // The scene only draws with this clone; the element given it owns it. The shots move the
        // clone, and the camera of VLLogCameras is there for restoreBattle to put back.
        W4dCamera* pCamera = cameras.cloneCurrentCamera();
        pBattleScene_->camera(pCamera);
        // Read before any widescreen change, because the destructor restores these numbers and the
        // elements work out their bands from them.
        const RenViewportState& viewport = pBattleScene_->viewportState();
        viewport_.y = viewport.viewportY();
        viewport_.height = viewport.viewportHeight();
        viewport_.x = viewport.viewportX();
        viewport_.width = viewport.viewportWidth();
        elements_.front()->giveCamera(pCamera);
        cameras.suspendMotionControl();
        for (VLGuiConversationElement* pElement : elements_)
        {
            pElement->setLevel(pLevel_);
            pElement->setScene(pBattleScene_);
            pElement->setViewport(viewport_.y, viewport_.height, viewport_.x, viewport_.width);
            // Each element copies the pointers, which is why beNotified has to tell every element
            // about a deleted actor.
            pElement->setParticipants(protagonists_);
        }
        // prepare counts from the current time, so only the first element is prepared here. The
        // others are prepared as their turn comes, and their offsets run from that moment.
        elements_.front()->prepare();
        VLLogScenario& scenario = VLLogScenario::instance();
        for (VLLogActor* pActor : protagonists_)
            if (pActor)
            {
                pActor->setConversationControl(true);
                const auto race = static_cast<std::int32_t>(pActor->race());
                scenario.setWizardInConversation(race, true);
                // Two protagonists of one race enter it twice, and restoreBattle then releases it
                // twice, matching the calls made here.
                racesHeld_.push_back(race);
            }
        if (W4dSoundManager::exists())
            W4dSoundManager::instance().useEarModel(false);
        savedRate_ = simClock().rate();
        simClock().rate(1.0);
        scenario.setFrozen(true);
        battleTaken_ = true;
    }
    if (pOverlayScene_)
        pOverlayScene_->renderEnabled(false);
    ingame.ingameScaffold().cursorManager().hide();
    screenTaken_ = true;
}

// Relies on pIngame_ and pBattleScene_, so it is called only while battleTaken_ is set.
void VLGuiConversationDescriptorI::restoreBattle()
{
    VLLogCameras& cameras = VLLogCameras::instance();
    cameras.resumeMotionControl();
    // The last element still owns the clone at this point. With the scene back on the battle's
    // camera, the elements can be deleted later.
    pBattleScene_->camera(&cameras.currentCamera());
    if (pOverlayScene_)
        pOverlayScene_->renderEnabled(true);
    pIngame_->ingameScaffold().cursorManager().show();
    if (W4dSoundManager::exists())
        W4dSoundManager::instance().useEarModel(true);
    VLLogScenario& scenario = VLLogScenario::instance();
    for (VLLogActor* pActor : protagonists_)
        if (pActor)
            pActor->setConversationControl(false);
    // Every race held at start, also one whose protagonist has been deleted meanwhile.
    for (const std::int32_t race : racesHeld_)
        scenario.setWizardInConversation(race, false);
    racesHeld_.clear();
    simClock().rate(savedRate_);
    scenario.setFrozen(false);
    battleTaken_ = false;
    screenTaken_ = false;
}

// The subtitles are driven before the finished_ test, so they go on being updated after the last
// element. A change of element uses up a call: the next one is prepared now and first updated on
// the following call.
void VLGuiConversationDescriptorI::update()
{
    if (pSubtitles_)
    {
        if (terminating_)
            pSubtitles_->stop();
        else
            pSubtitles_->update();
    }
    if (finished_)
        return;
    VLGuiConversationElement& element = *elements_[currentElement_];
    if (element.isFinished())
    {
        // With three elements the index runs 0, 1, 2; on reaching 3 the conversation is over and
        // the index is not used again.
        ++currentElement_;
        if (currentElement_ >= elements_.size())
        {
            finished_ = true;
            restoreBattle();
            return;
        }
        VLGuiConversationElement& next = *elements_[currentElement_];
        if (element.holdsCamera())
            next.giveCamera(element.takeCamera());
        next.prepare();
        return;
    }
    // A dropped element is marked finished here and left behind on the next call, so cutting short
    // three such elements takes six calls.
    if (terminating_)
    {
        element.setSkipping();
        if (element.processOnEarlyTermination())
            element.update(*pSubtitles_);
        else
            element.setFinished();
    }
    else
        element.update(*pSubtitles_);
}

void VLGuiConversationDescriptorI::setProtagonists(const ctl_pvector<VLLogActor>& protagonists)
{
    // The prime actor stays attached, since it is watched in its own right.
    for (VLLogActor* pActor : protagonists_)
        if (pActor && pActor != pPrimeActor_)
            pActor->detach(this);
    protagonists_.assign(nProtagonists, static_cast<VLLogActor*>(nullptr));
    // Three actors fill slots 0 to 2 and leave 3 and 4 null; entries beyond the fifth are ignored.
    for (std::size_t slot = 0; slot < nProtagonists && slot < protagonists.size(); ++slot)
    {
        protagonists_[slot] = protagonists[slot];
        if (protagonists[slot])
            protagonists[slot]->attach(this);
    }
}

VLLogActor* VLGuiConversationDescriptorI::protagonist(std::size_t slot) const
{
    // Slot 1 reads index 0. Slots 0 and 6 give null, and the lower test also keeps the unsigned
    // subtraction from wrapping.
    return slot >= 1 && slot <= nProtagonists ? protagonists_[slot - 1] : nullptr;
}

void VLGuiConversationDescriptorI::setPrimeActor(VLLogActor* pActor)
{
    const auto isProtagonist = [this](VLLogActor* pWho) {
        return std::find(protagonists_.begin(), protagonists_.end(), pWho) != protagonists_.end();
    };
    // An old prime actor that is also a protagonist must stay watched, or its deletion would go
    // unnoticed.
    if (pPrimeActor_ && !isProtagonist(pPrimeActor_))
        pPrimeActor_->detach(this);
    pPrimeActor_ = pActor;
    if (pActor)
        pActor->attach(this);
}

// The result is false once the subject has been let go, and true for another event or an actor not
// held here.
bool VLGuiConversationDescriptorI::beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t)
{
    if (event != 0)
        return true;
    bool wasProtagonist = false;
    // The loop does not stop at the first match, as one actor may fill several slots.
    for (VLLogActor*& pActor : protagonists_)
        if (pActor && static_cast<W4dSubject*>(pActor) == pSubject)
        {
            pActor = nullptr;
            wasProtagonist = true;
        }
    if (wasProtagonist)
    {
        terminating_ = true;
        for (VLGuiConversationElement* pElement : elements_)
            pElement->participantGone(static_cast<VLLogActor*>(pSubject));
    }
    // Tested for a protagonist as well, because one actor can hold both roles.
    if (pPrimeActor_ && static_cast<W4dSubject*>(pPrimeActor_) == pSubject)
    {
        pPrimeActor_ = nullptr;
        return false;
    }
    return !wasProtagonist;
}

std::ostream& operator<<(std::ostream& out, const VLGuiConversationDescriptorI& conversation)
{
    out << "VLGuiConversationDescriptorI " << conversation.fileName_ << ' ';
    for (std::size_t slot = 0; slot < conversation.protagonists_.size(); ++slot)
        if (const VLLogActor* pActor = conversation.protagonists_[slot])
            out << slot << ' ' << pActor->physicalData().name() << ' ';
    return out;
}
