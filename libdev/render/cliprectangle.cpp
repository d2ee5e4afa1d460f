/*
 * Keeps a clip rectangle listed with the viewport manager of at most one device, from registerWith
 * until unregister or destruction.
 */
#include "render/cliprectangle.hpp"

#include "render/device.hpp"
#include "render/impl/devicei.hpp"
#include "render/impl/viewportmanager.hpp"

RenClipRectangle::~RenClipRectangle()
{
    unregister();
}

void RenClipRectangle::setRectangle(int x, int y, int width, int height)
{
    x_ = x;
    y_ = y;
    width_ = width;
    height_ = height;
}

void RenClipRectangle::registerWith(RenDevice* pDevice)
{
    // Leaves the previous device first, so the rectangle is not left in two managers' lists.
    unregister();
    pDevice_ = pDevice;
    pDevice_->impl().viewportManager().addClipRectangle(this);
}

void RenClipRectangle::unregister()
{
    if (!pDevice_)
        return;
    RenDevice* pDevice = pDevice_;
    // Cleared before the manager is called, so isRegistered is already false during the removal.
    pDevice_ = nullptr;
    pDevice->impl().viewportManager().removeClipRectangle(this);
}

std::ostream& operator<<(std::ostream& out, const RenClipRectangle& r)
{
    return out << "RenClipRectangle (" << r.x_ << ", " << r.y_ << ", " << r.width_ << ", " << r.height_ << ")"
               << (r.pDevice_ ? " registered" : "");
}
