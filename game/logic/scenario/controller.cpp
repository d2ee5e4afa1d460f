/*
 * Joins one race's process to the wizard it observes and the brain that makes its decisions. The
 * brain is owned and does the work of update; the wizard is borrowed, and the controller attaches
 * to it as an observer so that it can forget the pointer on notification. Every change of wizard
 * pairs attach with detach. Reading restores the saved state but not the observation, which is
 * registered to be made later, nor the root entity, which is built anew.
 */
#include "game/logic/scenario/controller.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/scenario/brain.hpp"
#include "game/logic/scenario/process.hpp"
#include "game/logic/services/persistence.hpp"

#include "world/root.hpp"

#include <ostream>

namespace
{
// The controller's own root entity, outside the world's scene.
constexpr std::int32_t controllerRootId = 768;
} // namespace

// The controller's saved state. Its destructor deletes the brain but leaves the wizard alone, and
// detaching from the wizard is the controller's task.
class VLLogControllerImpl
{
public:
    VLLogControllerImpl(std::int32_t race, VLLogRaceType type) : race(race), raceType(type) {}
    VLLogControllerImpl() = default;
    ~VLLogControllerImpl() { delete pBrain; }
    VLLogControllerImpl(const VLLogControllerImpl&) = delete;
    VLLogControllerImpl& operator=(const VLLogControllerImpl&) = delete;

    static const char* perClassName() { return "VLLogControllerImpl"; }
    friend void perWrite(PerOstream& out, const VLLogControllerImpl& impl)
    {
        out << static_cast<const VLLogBrain*>(impl.pBrain) << static_cast<const VLLogActor*>(impl.pWizard);
        perWriteRaw(out, impl.race);
        perWriteRaw(out, static_cast<std::int32_t>(impl.raceType));
    }
    friend void perRead(PerIstream& in, VLLogControllerImpl& impl)
    {
        // The fields come in the order perWrite puts them: brain, wizard, race, race type.
        perReadOwnedPointer(in, impl.pBrain);
        in >> impl.pWizard;
        std::int32_t type = 0;
        perReadRaw(in, impl.race);
        perReadRaw(in, type);
        // Races 0 to 8 are accepted, so 9 or -1 fails the stream. The test is skipped after an
        // earlier failure, when the value may not have been read.
        if (!in.failed() && (impl.race < 0 || impl.race > 8))
            in.fail("VLLogControllerImpl: race number out of range");
        // The upper bound is the enumerator AI_REMOTE, so a race type placed after it would be
        // refused until this test is changed.
        if (!in.failed() && (type < 0 || type > static_cast<std::int32_t>(VLLogRaceType::AI_REMOTE)))
            in.fail("VLLogControllerImpl: unknown race type");
        impl.raceType = static_cast<VLLogRaceType>(type);
    }
    friend std::ostream& operator<<(std::ostream& out, const VLLogControllerImpl& impl)
    {
        const void* pAddress = &impl;
        return out << "VLLogControllerImpl " << pAddress << " start\n"
                   << "VLLogControllerImpl " << pAddress << " end\n";
    }

    // Not owned.
    VLLogActor* pWizard = nullptr;
    // Owned.
    VLLogBrain* pBrain = nullptr;
    std::int32_t race = 0;
    VLLogRaceType raceType = VLLogRaceType::PC;
};

VLLogController::VLLogController(VLLogProcess* pProcess, VLLogRaceType type)
    : SimActor(pProcess, new W4dRoot(controllerRootId)), pImpl_(new VLLogControllerImpl(pProcess->race(), type))
{
}

VLLogController::VLLogController(PerConstructor) : SimActor(PerConstructor{}), pImpl_(nullptr) {}

VLLogController::~VLLogController()
{
    // Detaching keeps the wizard from notifying a deleted controller. The implementation is null
    // when the controller was made for reading and never read.
    if (pImpl_ && pImpl_->pWizard)
        pImpl_->pWizard->detach(this);
    delete pImpl_;
}

double VLLogController::update(const double& maxCPUTime, std::uint32_t)
{
    // The brain's own result is returned; without a brain the result is a fixed 2.0.
    return pImpl_->pBrain ? pImpl_->pBrain->update(maxCPUTime) : 2.0;
}

bool VLLogController::beNotified(W4dSubject*, std::int32_t event, std::int32_t)
{
    // Other events leave the link as it is and return true. Event 0 clears the pointer without
    // calling detach, unlike clearWizard.
    if (event != 0)
        return true;
    pImpl_->pWizard = nullptr;
    return false;
}

void VLLogController::print(std::ostream& out) const
{
    out << "Controller for race " << race() << " ";
    raceTypeText(out, pImpl_->raceType);
    out << " hasWizard " << (hasWizard() ? 1 : 0) << " hasBrain " << (hasBrain() ? 1 : 0) << "\n";
    if (pImpl_->pBrain)
        pImpl_->pBrain->print(out);
}

bool VLLogController::hasWizard() const
{
    return pImpl_->pWizard != nullptr;
}

VLLogActor* VLLogController::wizard() const
{
    return pImpl_->pWizard;
}

void VLLogController::setWizard(VLLogActor* pWizard)
{
    // The old wizard is released first, so setting the same wizard again detaches and attaches
    // once and leaves a single observation. The new wizard must not be null, since attach is
    // called on it; clearWizard is the way to have none.
    clearWizard();
    pImpl_->pWizard = pWizard;
    pWizard->attach(this);
}

void VLLogController::clearWizard()
{
    if (!pImpl_->pWizard)
        return;
    pImpl_->pWizard->detach(this);
    pImpl_->pWizard = nullptr;
}

bool VLLogController::hasBrain() const
{
    return pImpl_->pBrain != nullptr;
}

VLLogBrain* VLLogController::brain() const
{
    return pImpl_->pBrain;
}

void VLLogController::setBrain(VLLogBrain* pBrain)
{
    // Without this test, setting the current brain again would delete it and keep a dangling
    // pointer. Null is allowed and leaves the controller without a brain.
    if (pBrain == pImpl_->pBrain)
        return;
    delete pImpl_->pBrain;
    pImpl_->pBrain = pBrain;
}

VLPhysRace VLLogController::race() const
{
    return static_cast<VLPhysRace>(pImpl_->race);
}

VLLogRaceType VLLogController::raceType() const
{
    return pImpl_->raceType;
}

void perWrite(PerOstream& out, const VLLogController& controller)
{
    out << static_cast<const SimActor&>(controller) << static_cast<const VLLogControllerImpl*>(controller.pImpl_);
}

void perRead(PerIstream& in, VLLogController& controller)
{
    in >> static_cast<SimActor&>(controller);
    perReadOwnedPointer(in, controller.pImpl_);
    // A missing implementation is replaced by a default one, race 0 and type PC with no wizard or
    // brain, because the lines below and the other methods dereference it.
    if (!controller.pImpl_)
        controller.pImpl_ = new VLLogControllerImpl;
    if (in.failed())
        controller.pImpl_->pWizard = nullptr;
    // The entity is never saved.
    controller.entity(new W4dRoot(controllerRootId));
    // The wizard is observed again once the whole saved game has been read. A failed item's
    // wizard is never observed, so the controller forgets it.
    VLLogPersistence::instance().registerObserverLink(&controller, &controller.pImpl_->pWizard);
    // The item may still fail after this function returns, when the check above has already
    // passed, so the wizard is dropped again at the item's end. The controller is passed as a bare
    // pointer and has to be alive at that point.
    Persistence::instance().atItemEnd(
        in,
        [](PerIstream& read, void* pContext) {
            if (read.failed())
                static_cast<VLLogController*>(pContext)->pImpl_->pWizard = nullptr;
        },
        &controller);
}

std::ostream& operator<<(std::ostream& out, const VLLogController& controller)
{
    // Prints addresses only and dereferences nothing, so it also works before the implementation
    // has been read.
    const void* pAddress = &controller;
    const void* pImpl = controller.pImpl_;
    return out << "VLLogController " << pAddress << " start\n"
               << "pImpl_ " << pImpl << "\n"
               << "VLLogController " << pAddress << " end\n";
}
