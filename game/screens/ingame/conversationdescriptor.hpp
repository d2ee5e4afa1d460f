#pragma once
// VLGuiConversationDescriptorI: one scripted conversation from the moment a scenario action asks
// for it until it has played. The conversation actions fill in its file name and its five
// protagonists (slots 1 to 5, "p1" to "p5"); a request also its prime actor, the text id of its
// icon and whether it may be offered again. It watches its protagonists and its prime actor: a
// protagonist's deletion empties its slot and cuts the conversation short, the prime actor's
// deletion clears the prime actor.
//
// Started by the conversation screen, it reads its script and puts the battle into cut-scene
// mode: a camera of its own on the battle scene over a black background, the heads-up scene and
// the battle cursor off, the ear model off, the clock at rate 1.0, the world frozen with the
// protagonists still moving and their races' wizards held in conversation. Each update plays the
// current element, hands the camera to the next one when it is done, and after the last puts the
// battle back as it was. Cut short (terminating), it drops the elements not marked to play even
// then. Deleted before its end it puts back what start changed, so the battle goes on as before.

#include "world/observer.hpp"

#include "containers/pvector.hpp"
#include "containers/string.hpp"
#include "containers/vector.hpp"

#include "render/colour.hpp"
#include "world/subviewport.hpp"

#include <cstdint>
#include <iosfwd>
#include <memory>

class LevelInGame;
class SysPathName;
class UtlLineTokeniser;
class VLGuiConversationElement;
class VLGuiIngame;
class VLGuiScaffoldRoot;
class VLGuiSubtitles;
class VLLogActor;
class W4dRoot;
class W4dScene;

class VLGuiConversationDescriptorI : public W4dObserver
{
public:
    static constexpr std::size_t nProtagonists = 5;

    // Keeps the simulation clock's rate of now.
    VLGuiConversationDescriptorI();
    ~VLGuiConversationDescriptorI() override;
    VLGuiConversationDescriptorI(const VLGuiConversationDescriptorI&) = delete;
    VLGuiConversationDescriptorI& operator=(const VLGuiConversationDescriptorI&) = delete;

    const string& fileName() const { return fileName_; }
    void setFileName(const string& name) { fileName_ = name; }

    // Copies the five slots (empty ones kept) and watches every actor in them.
    void setProtagonists(const ctl_pvector<VLLogActor>& protagonists);
    const ctl_pvector<VLLogActor>& protagonists() const { return protagonists_; }
    // Slot 1 to 5; null when empty.
    VLLogActor* protagonist(std::size_t slot) const;

    // Watched; null when none or deleted.
    VLLogActor* primeActor() const { return pPrimeActor_; }
    void setPrimeActor(VLLogActor* pActor);
    std::int32_t displayStringId() const { return displayStringId_; }
    void setDisplayStringId(std::int32_t id) { displayStringId_ = id; }
    bool repeatable() const { return repeatable_; }
    void setRepeatable(bool repeatable) { repeatable_ = repeatable; }
    // The distance within which the icon's walker counts as arrived.
    float iconDistance() const { return iconDistance_; }

    bool finished() const { return finished_; }
    bool terminating() const { return terminating_; }
    void setTerminating(bool terminating) { terminating_ = terminating; }
    double savedSimulationRate() const { return savedRate_; }

    // Set by the conversation screen before start.
    void setLevel(LevelInGame* pLevel) { pLevel_ = pLevel; }
    void setBattleScene(W4dScene* pScene) { pBattleScene_ = pScene; }
    // Null when the battle has no heads-up display.
    void setOverlayScene(W4dScene* pScene) { pOverlayScene_ = pScene; }
    // Once.
    void start(VLGuiIngame& ingame);
    // Once a frame after start.
    void update();

    // The script's elements appended in file order; false when the file is missing, a line at
    // file level is not understood, or the file ends inside the conversation or an element
    // (what was read before stays). The battle builds the scripted actions.
    bool readConversationFile(const SysPathName& path, VLGuiIngame* pIngame);
    const ctl_pvector<VLGuiConversationElement>& elements() const { return elements_; }
    std::size_t currentElement() const { return currentElement_; }
    // Null before start and after a failed read.
    const VLGuiSubtitles* subtitles() const { return pSubtitles_.get(); }

    // Event 0 from a protagonist: its slot emptied, terminating, detached. From the prime actor:
    // cleared. Other events change nothing.
    bool beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t data) override;

    // "VLGuiConversationDescriptorI FILE ", then for each filled slot its index from 0, its
    // class name and a blank.
    friend std::ostream& operator<<(std::ostream& out, const VLGuiConversationDescriptorI& conversation);

private:
    // Reads through the element's closing line; false at the end of the input.
    bool readElement(UtlLineTokeniser& tokeniser, VLGuiIngame* pIngame);
    void createBackdropScene();
    void createSubtitles();
    // What start changed, put back.
    void restoreBattle();

    string fileName_;
    bool finished_ = false;
    bool terminating_ = false;
    float iconDistance_ = 10.0f;
    VLLogActor* pPrimeActor_ = nullptr;
    std::int32_t displayStringId_ = 0;
    double savedRate_ = 1.0;
    bool repeatable_ = false;
    ctl_pvector<VLLogActor> protagonists_;
    LevelInGame* pLevel_ = nullptr;
    ctl_pvector<VLGuiConversationElement> elements_;
    std::size_t currentElement_ = 0;
    W4dScene* pBattleScene_ = nullptr;
    W4dScene* pOverlayScene_ = nullptr;
    RenColour savedBackground_{0.0f, 0.0f, 0.0f, 1.0f};
    bool backgroundSaved_ = false;
    std::unique_ptr<VLGuiScaffoldRoot> pSubtitlesOverlay_;
    std::unique_ptr<VLGuiSubtitles> pSubtitles_;
    std::unique_ptr<W4dScene> pBackdropScene_;
    std::unique_ptr<W4dRoot> pBackdropRoot_;
    VLGuiIngame* pIngame_ = nullptr;
    // The races whose wizards start held in conversation.
    ctl_vector<std::int32_t> racesHeld_;
    // The battle viewport as start found it.
    W4dSubViewport::Rectangle viewport_;
    // Start's steps still to be undone: the overlay scene and cursor, and the cut-scene set-up.
    bool screenTaken_ = false;
    bool battleTaken_ = false;
};
