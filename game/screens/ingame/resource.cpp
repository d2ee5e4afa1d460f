/*
 * Supplies the defaults for resources that take no plain left clicks: the click is declined, and
 * does nothing if passed on anyway.
 */
#include "game/screens/ingame/resource.hpp"

VLGuiResource::~VLGuiResource() = default;

bool VLGuiResource::wantsLeftClick() const
{
    return false;
}

void VLGuiResource::leftClick()
{
}
