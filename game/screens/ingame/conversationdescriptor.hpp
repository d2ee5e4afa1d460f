#pragma once
// VLGuiConversationDescriptorI: one scripted conversation from the moment a scenario action asks
// for it until it has played. The conversation actions fill in its file name and its five
// protagonists (slots 1 to 5, "p1" to "p5"); a request also its prime actor, the text id of its
// icon and whether it may be offered again. It watches its protagonists and its prime actor: a
// protagonist's deletion empties its slot and cuts the conversation short, the prime actor's
// deletion clears the prime actor. Its destructor detaches from every actor it watches.

#include "world/observer.hpp"

#include "containers/pvector.hpp"
#include "containers/string.hpp"

#include <cstdint>
#include <iosfwd>

class VLLogActor;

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

    // Event 0 from a protagonist: its slot emptied, terminating, detached. From the prime actor:
    // cleared. Other events change nothing.
    bool beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t data) override;

    // "VLGuiConversationDescriptorI FILE ", then for each filled slot its index from 0, its
    // class name and a blank.
    friend std::ostream& operator<<(std::ostream& out, const VLGuiConversationDescriptorI& conversation);

private:
    string fileName_;
    bool finished_ = false;
    bool terminating_ = false;
    float iconDistance_ = 10.0f;
    VLLogActor* pPrimeActor_ = nullptr;
    std::int32_t displayStringId_ = 0;
    double savedRate_ = 1.0;
    bool repeatable_ = false;
    ctl_pvector<VLLogActor> protagonists_;
};
