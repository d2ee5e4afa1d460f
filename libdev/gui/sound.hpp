#pragma once
// playGuiSound: the one way controls, widgets and screens play a GUI sound, by the name of a
// sound definition of the world's sound manager, once and not positioned in the world, from
// the world's current time. Before the sound manager exists it only reports
// "Attempting to play '<name>' but the sound manager hasn't been initialised.\n" as information;
// a name that no loaded definition knows plays nothing. Main thread only.

#include <string_view>

void playGuiSound(std::string_view name);
