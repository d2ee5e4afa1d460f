#pragma once
// A button whose model shows a texture that a screen changes: the key names the texture shown now
// (its file name without extension, any case). The named texture replaces it on the model, and the
// key follows; a texture that does not load, or a key the model lacks, changes nothing.

#include "containers/string.hpp"

#include <string_view>

class VLGuiAnimatedPushButton;

// True when the texture was replaced.
bool vlGuiShowKeyedTexture(VLGuiAnimatedPushButton& button, string* pKey, std::string_view textureName);
