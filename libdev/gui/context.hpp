#pragma once
// GuiContext: one screen, which decides by itself when it has finished and which screen comes next.

#include "containers/string.hpp"

class GuiContext
{
public:
    virtual ~GuiContext() = default;
    virtual bool isFinished() const = 0;
    // True only for the context after which none follows.
    virtual bool isTerminal() const = 0;
    // Builds the next context; the caller owns it.
    virtual GuiContext* createNextContext() = 0;
    virtual void hook(int, int) {}
    virtual string name() const = 0;
};
