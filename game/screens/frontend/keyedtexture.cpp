/*
 * Swaps a texture on a button's model and rewrites the caller's key, so that the next call can
 * find the texture now shown.
 */
#include "game/screens/frontend/keyedtexture.hpp"

#include "game/screens/core/animatedpushbutton.hpp"

#include "render/texmanager.hpp"
#include "render/texture.hpp"
#include "system/pathname.hpp"

bool vlGuiShowKeyedTexture(VLGuiAnimatedPushButton& button, string* pKey, std::string_view textureName)
{
    if (textureName.empty())
        return false;
    const RenTexture texture = RenTexManager::instance().createTexture(textureName);
    if (texture.isNull() || !button.replaceTexture(pKey->view(), texture))
        return false;
    const string name = SysPathName(texture.fileName()).filename();
    // The name is cut at its first dot: "fire.tga" gives the key "fire".
    const std::size_t dot = name.find(".");
    *pKey = dot == string::npos ? name : string(name.view().substr(0, dot));
    return true;
}
