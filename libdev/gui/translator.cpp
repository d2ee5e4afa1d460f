/*
 * Looks up the command id for a key event in an ordered list of bindings. translate first brings
 * the event into the form the bindings use, then takes the first binding whose keys match and
 * whose excluded keys are all up. The modifiers come from the event itself, but the excluded keys
 * are read from the live keyboard, so the same event can give different results.
 */
#include "gui/translator.hpp"

#include "base/debugprint.hpp"
#include "devices/keyboard.hpp"
#include "devices/keyevent.hpp"

#include <algorithm>
#include <ostream>
#include <vector>

namespace
{
struct Binding
{
    DevKeyEvent event;
    std::int32_t commandId = -1;
    // Checked against the keyboard's current state, whereas ignoreKeys is checked against the
    // modifiers the event carries.
    ctl_vector<std::int32_t> notKeys;
    ctl_vector<std::int32_t> ignoreKeys;
};

bool contains(const ctl_vector<std::int32_t>& codes, std::int32_t code)
{
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// The event with the previous position the bindings speak of: PRESSED only for an auto-repeated
// press; a first press, a release and a double-click have RELEASED (a release comes from a key
// that was down, which the event's first-press flag carries).
DevKeyEvent asBound(const DevKeyEvent& event)
{
    if (event.isFirstPress() || event.action() == DevButtonEvent::PRESS)
        return event;
    DevKeyEvent released(event.scanCode(), event.action(), true);
    // The rebuilt event starts without modifiers. If they were not copied, a release with a
    // modifier held would fail every binding that needs it.
    for (std::int32_t code : event.modifiers())
        released.addModifier(code);
    return released;
}

// Apart from equal events, key, action and first-press flag must agree, each held modifier must be
// required or ignorable, and each required one must be held. With control required and shift
// ignorable, control plus shift matches, shift alone fails the second loop, and control plus alt
// fails the first.
bool matches(const Binding& binding, const DevKeyEvent& event)
{
    const DevKeyEvent& bound = binding.event;
    if (bound == event)
        return true;
    if (bound.scanCode() != event.scanCode() || bound.isFirstPress() != event.isFirstPress() ||
        bound.action() != event.action())
        return false;
    for (std::int32_t held : event.modifiers())
        if (!contains(binding.ignoreKeys, held) && !bound.hasModifier(held))
            return false;
    for (std::int32_t needed : bound.modifiers())
        if (!event.hasModifier(needed))
            return false;
    return true;
}

// True for a binding without such keys.
bool noNotKeyHeld(const Binding& binding)
{
    const DevKeyboard& keyboard = DevKeyboard::instance();
    return std::none_of(binding.notKeys.begin(), binding.notKeys.end(),
                        [&keyboard](std::int32_t code) { return keyboard.keyPressed(code); });
}
} // namespace

class GuiTranslatorImpl
{
public:
    std::vector<Binding> bindings;
};

GuiTranslator::GuiTranslator() : pImpl_(std::make_unique<GuiTranslatorImpl>()) {}

GuiTranslator::~GuiTranslator() = default;

// The event alone identifies a binding. Overwriting in place keeps its rank in the search, so a
// changed binding does not lose to those added after it.
void GuiTranslator::addBinding(const DevKeyEvent& event, std::int32_t commandId,
                               const ctl_vector<std::int32_t>& notKeys, const ctl_vector<std::int32_t>& ignoreKeys)
{
    auto& bindings = pImpl_->bindings;
    auto it = std::find_if(bindings.begin(), bindings.end(),
                           [&event](const Binding& binding) { return binding.event == event; });
    if (it == bindings.end())
    {
        bindings.emplace_back();
        // Appending may move the storage, so the iterator is taken afresh.
        it = bindings.end() - 1;
    }
    Binding& binding = *it;
    binding.event = event;
    binding.commandId = commandId;
    binding.notKeys = notKeys;
    binding.ignoreKeys = ignoreKeys;
}

void GuiTranslator::clear()
{
    pImpl_->bindings.clear();
}

std::size_t GuiTranslator::nBindings() const
{
    return pImpl_->bindings.size();
}

// Writes the command id only on success; on false the caller's value is untouched.
bool GuiTranslator::translate(const DevKeyEvent& keyEvent, std::int32_t* pCommandId) const
{
    const DevKeyEvent event = asBound(keyEvent);
    // A binding whose excluded key is held is merely passed over, so a later one for the same key
    // can still win.
    for (const Binding& binding : pImpl_->bindings)
        if (matches(binding, event) && noNotKeyHeld(binding))
        {
            *pCommandId = binding.commandId;
            return true;
        }
    return false;
}

std::ostream& operator<<(std::ostream& out, const GuiTranslator& translator)
{
    baseWriteDebugStart(out, "GuiTranslator", &translator);
    for (const Binding& binding : translator.pImpl_->bindings)
    {
        out << binding.event << " -> " << binding.commandId << " not";
        for (std::int32_t code : binding.notKeys)
            out << ' ' << code;
        out << " ignore";
        for (std::int32_t code : binding.ignoreKeys)
            out << ' ' << code;
        out << std::endl;
    }
    baseWriteDebugEnd(out, "GuiTranslator", &translator);
    return out;
}
