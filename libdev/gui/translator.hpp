#pragma once
// GuiTranslator: one named table of the keyboard translator file, binding key events to command
// ids. A binding holds the event (main key, action, first press or auto-repeat, the modifiers
// that must be held), its command id, keys that must not be held on the keyboard and modifiers
// that may be held or not. Bindings keep file order; the first that matches wins.

#include "containers/vector.hpp"

#include <cstdint>
#include <iosfwd>
#include <memory>

class DevKeyEvent;
class GuiTranslatorImpl;

class GuiTranslator
{
public:
    GuiTranslator();
    ~GuiTranslator();
    GuiTranslator(const GuiTranslator&) = delete;
    GuiTranslator& operator=(const GuiTranslator&) = delete;

    // A binding of an equal event is overwritten in its place; otherwise the binding is appended.
    void addBinding(const DevKeyEvent& event, std::int32_t commandId, const ctl_vector<std::int32_t>& notKeys,
                    const ctl_vector<std::int32_t>& ignoreKeys);
    void clear();
    std::size_t nBindings() const;

    // True and the command id of the first binding that matches the event and none of whose not
    // keys is held down now (the recorded keyboard state). A binding's previous position is
    // PRESSED for auto-repeated presses only: releases and double-clicks match RELEASED, as first
    // presses do.
    bool translate(const DevKeyEvent& event, std::int32_t* pCommandId) const;

    friend std::ostream& operator<<(std::ostream& out, const GuiTranslator& translator);

private:
    std::unique_ptr<GuiTranslatorImpl> pImpl_;
};
