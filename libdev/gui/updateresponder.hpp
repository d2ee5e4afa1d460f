#pragma once
// GuiUpdateResponder: an object that wants a call every frame. It registers with the GUI manager when
// it is made and unregisters when it is destroyed.

#include "containers/string.hpp"

class GuiUpdateResponder
{
public:
    GuiUpdateResponder();
    virtual ~GuiUpdateResponder();
    GuiUpdateResponder(const GuiUpdateResponder&) = delete;
    GuiUpdateResponder& operator=(const GuiUpdateResponder&) = delete;

    virtual string name() const { return "GuiUpdateResponder"; }
    virtual void update() = 0;
};
