#pragma once
// GuiOptionalSound: the name of a GUI sound and whether it was ever set. Only a set sound plays; a set
// empty name is still played.

#include "gui/sound.hpp"

#include "containers/string.hpp"

#include <string_view>

struct GuiOptionalSound
{
    string name;
    bool isSet = false;

    void set(std::string_view soundName)
    {
        name = soundName;
        isSet = true;
    }
    void play() const
    {
        if (isSet)
            playGuiSound(name);
    }
};
