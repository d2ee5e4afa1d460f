#pragma once
// Key-to-command translation: each entry binds a key to a numbered command with requirements on
// Ctrl, Shift and Alt (0 must be held, 1 must not be held, 2 either). The translator turns key
// events into the states of the commands, frame by frame.

#include "containers/pvector.hpp"
#include "containers/vector.hpp"

#include <cstdint>
#include <iosfwd>

class DevKeyEvent;

class DevKeyToCommand
{
public:
    enum Requirement
    {
        PRESSED = 0,
        RELEASED = 1,
        EITHER = 2
    };

    DevKeyToCommand(std::int32_t scanCode, std::int32_t command, Requirement ctrl, Requirement shift,
                    Requirement alt);
    // Keeps a requirement only when it is 0, 1 or 2 (anything else is "either").
    DevKeyToCommand(std::int32_t scanCode, std::int32_t command, int ctrl, int shift, int alt);

    std::int32_t command() const { return command_; }
    std::int32_t scanCode() const { return scanCode_; }
    Requirement ctrlRequirement() const { return ctrlRequirement_; }
    Requirement shiftRequirement() const { return shiftRequirement_; }
    Requirement altRequirement() const { return altRequirement_; }

    // The three requirements, against the event's left-hand modifier keys.
    bool requirementsMet(const DevKeyEvent& event) const;

    friend std::ostream& operator<<(std::ostream& out, const DevKeyToCommand& entry);

private:
    std::int32_t command_;
    std::int32_t scanCode_;
    Requirement ctrlRequirement_;
    Requirement shiftRequirement_;
    Requirement altRequirement_;
};

class DevCommandState
{
public:
    void clear() { down_ = active_ = released_ = false; }
    bool isActive() const { return active_; }
    bool isDown() const { return down_; }
    bool isReleased() const { return released_; }
    // Active for exactly the current frame.
    void activate();
    // A release marks the command released; a press of a held command makes it active.
    bool applyAction(int action);
    // The same with the two actions exchanged.
    bool applyActionReversed(int action);

    bool down_ = false;
    bool active_ = false;
    bool released_ = false;
};

class DevKeyToCommandTranslator
{
public:
    using CommandStates = ctl_vector<DevCommandState>;

    DevKeyToCommandTranslator();
    ~DevKeyToCommandTranslator();
    DevKeyToCommandTranslator(const DevKeyToCommandTranslator&) = delete;
    DevKeyToCommandTranslator& operator=(const DevKeyToCommandTranslator&) = delete;

    void addTranslation(const DevKeyToCommand& entry);
    // Updates the states for one event; the command of the last entry of the event's key, or 0.
    std::int32_t translate(const DevKeyEvent& event, CommandStates* pStates) const;
    // The end-of-frame step.
    void resetStates(CommandStates* pStates, bool clearAll) const;
    // The first entry of the event's key whose requirements are met.
    bool findCommand(const DevKeyEvent& event, std::int32_t* pCommand) const;

    friend std::ostream& operator<<(std::ostream& out, const DevKeyToCommandTranslator& translator);

private:
    ctl_pvector<DevKeyToCommand> entries_;
};
