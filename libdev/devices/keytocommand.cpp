/*
 * Maps key events to numbered commands and keeps down, active and released flags for each command.
 * Entries are added first; translate then updates the caller's states for each event, and
 * resetStates closes the frame. A release only marks the command, and resetStates clears the
 * active flag later, so a key pressed and released within one frame is still seen. findCommand is
 * a lookup that touches no state.
 */
#include "devices/keytocommand.hpp"

#include "devices/keyevent.hpp"

#include <ostream>

namespace
{
// A value outside 0 to 2 becomes EITHER, so 7 or -1 places no condition on the modifier.
DevKeyToCommand::Requirement keptRequirement(int requirement)
{
    return requirement >= 0 && requirement <= 2 ? static_cast<DevKeyToCommand::Requirement>(requirement)
                                                : DevKeyToCommand::EITHER;
}

bool met(DevKeyToCommand::Requirement requirement, const DevKeyEvent& event, std::int32_t leftCode)
{
    switch (requirement)
    {
    case DevKeyToCommand::PRESSED:
        return event.hasModifier(leftCode);
    case DevKeyToCommand::RELEASED:
        return !event.hasModifier(leftCode);
    default:
        return true;
    }
}
} // namespace

DevKeyToCommand::DevKeyToCommand(std::int32_t scanCode, std::int32_t command, Requirement ctrl, Requirement shift,
                                 Requirement alt)
    : command_(command), scanCode_(scanCode), ctrlRequirement_(ctrl), shiftRequirement_(shift), altRequirement_(alt)
{
}

DevKeyToCommand::DevKeyToCommand(std::int32_t scanCode, std::int32_t command, int ctrl, int shift, int alt)
    : DevKeyToCommand(scanCode, command, keptRequirement(ctrl), keptRequirement(shift), keptRequirement(alt))
{
}

bool DevKeyToCommand::requirementsMet(const DevKeyEvent& event) const
{
    // Only the left-hand modifier keys count.
    return met(ctrlRequirement_, event, 29) && met(shiftRequirement_, event, 42) && met(altRequirement_, event, 56);
}

std::ostream& operator<<(std::ostream& out, const DevKeyToCommand& entry)
{
    return out << "DevKeyToCommand start" << std::endl
               << " command " << entry.command() << " scanCode " << entry.scanCode() << " ctrl "
               << entry.ctrlRequirement() << " shift " << entry.shiftRequirement() << " alt "
               << entry.altRequirement() << std::endl
               << "DevKeyToCommand end" << std::endl;
}

void DevCommandState::activate()
{
    // Setting released_ along with active_ makes the next resetStates end the activation. A
    // command that is already active keeps its flags, so a held one isn't cut short.
    if (!active_)
        active_ = released_ = true;
}

bool DevCommandState::applyAction(int action)
{
    if (action == 1)
    {
        released_ = true;
        return true;
    }
    // A press counts only while down_ is set, which is done by translate and not here.
    if (action == 0 && down_)
    {
        active_ = true;
        return true;
    }
    return false;
}

bool DevCommandState::applyActionReversed(int action)
{
    return applyAction(action == 0 ? 1 : action == 1 ? 0 : action);
}

DevKeyToCommandTranslator::DevKeyToCommandTranslator()
{
    entries_.setPendingReserve(256);
}

DevKeyToCommandTranslator::~DevKeyToCommandTranslator()
{
    // The entries are allocated in addTranslation and owned here; a copied translator would delete
    // them twice, so copying has to stay disabled.
    for (DevKeyToCommand* pEntry : entries_)
        delete pEntry;
}

void DevKeyToCommandTranslator::addTranslation(const DevKeyToCommand& entry)
{
    // The order of adding matters when entries share a key: translate returns the command of the
    // last match, findCommand that of the first.
    entries_.push_back(new DevKeyToCommand(entry));
}

std::int32_t DevKeyToCommandTranslator::translate(const DevKeyEvent& event, CommandStates* pStates) const
{
    std::int32_t result = 0;
    CommandStates& states = *pStates;
    for (const DevKeyToCommand* pEntry : entries_)
    {
        const std::int32_t c = pEntry->command();
        // An entry whose command has no state is passed over, so it can't become the result
        // either.
        if (c < 0 || static_cast<std::size_t>(c) >= states.size())
            continue;
        DevCommandState& state = states[static_cast<std::size_t>(c)];
        const bool sameKey = pEntry->scanCode() == event.scanCode();
        if (event.action() == DevButtonEvent::PRESS)
        {
            if (sameKey)
            {
                result = c;
                state.down_ = true;
            }
        }
        else if (sameKey)
        {
            // active_ stays set until resetStates. The requirement test is skipped, as the key is
            // now up whatever the modifiers are.
            state.released_ = true;
            state.down_ = false;
            result = c;
            continue;
        }
        // Runs for events of other keys too, so held commands follow the modifiers. If an entry
        // needs Ctrl up and its key is held, an event carrying modifier 29 marks the command
        // released; a later event without 29 makes it active again, since down_ is still set.
        if (pEntry->requirementsMet(event))
        {
            if (state.down_)
            {
                state.active_ = true;
                state.released_ = false;
            }
        }
        else
            state.released_ = true;
    }
    return result;
}

void DevKeyToCommandTranslator::resetStates(CommandStates* pStates, bool clearAll) const
{
    for (DevCommandState& state : *pStates)
    {
        // Without clearAll, a command that is held and not marked released stays active into the
        // next frame.
        if (clearAll)
            state.active_ = state.down_ = false;
        else if (state.released_)
            state.active_ = false;
        state.released_ = false;
    }
}

bool DevKeyToCommandTranslator::findCommand(const DevKeyEvent& event, std::int32_t* pCommand) const
{
    // The output is written only on a match; otherwise the caller's value stays as it was.
    for (const DevKeyToCommand* pEntry : entries_)
        if (pEntry->scanCode() == event.scanCode() && pEntry->requirementsMet(event))
        {
            *pCommand = pEntry->command();
            return true;
        }
    return false;
}

std::ostream& operator<<(std::ostream& out, const DevKeyToCommandTranslator& translator)
{
    out << "DevKeyToCommandTranslator start" << std::endl;
    for (const DevKeyToCommand* pEntry : translator.entries_)
        out << *pEntry;
    return out << "DevKeyToCommandTranslator end" << std::endl;
}
