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
    // Runs the handling and plays the sound when it consumed the input. The sound is copied first:
    // the handling may delete the sound's owner.
    template <typename Handling>
    bool playIfConsumed(Handling&& handling) const
    {
        const GuiOptionalSound sound = *this;
        const bool consumed = handling();
        if (consumed)
            sound.play();
        return consumed;
    }
};
