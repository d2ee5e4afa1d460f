/*
 * Gives the abstract source's virtual destructor its one out-of-line definition.
 */
#include "game/screens/ingame/cursormodesource.hpp"

VLGuiCursorModeSource::~VLGuiCursorModeSource() = default;
