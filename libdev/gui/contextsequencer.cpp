/*
 * Runs a chain of contexts one at a time: update waits until the current one has finished, then
 * puts its successor in its place. After a terminal context none is left, and further updates do
 * nothing.
 */
#include "gui/contextsequencer.hpp"

#include "gui/context.hpp"

#include <ostream>

GuiContextSequencer::GuiContextSequencer() = default;

// Takes ownership of the context; null gives an empty sequencer.
GuiContextSequencer::GuiContextSequencer(GuiContext* pFirst) : pContext_(pFirst) {}

GuiContextSequencer::~GuiContextSequencer()
{
    delete pContext_;
}

void GuiContextSequencer::update()
{
    if (!pContext_ || !pContext_->isFinished())
        return;
    // Called while the finished context is still current; contextChanged follows with the new one,
    // or null, in place.
    contextWillChange();
    // The successor is built while the finished context still exists.
    GuiContext* pNext = pContext_->isTerminal() ? nullptr : pContext_->createNextContext();
    delete pContext_;
    pContext_ = pNext;
    contextChanged();
}

std::ostream& operator<<(std::ostream& out, const GuiContextSequencer& sequencer)
{
    out << "GuiContextSequencer start" << std::endl;
    if (sequencer.pContext_)
        out << " context " << sequencer.pContext_->name() << std::endl;
    return out << "GuiContextSequencer end" << std::endl;
}
