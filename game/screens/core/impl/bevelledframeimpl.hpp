#pragma once
// VLGuiBevelledFrameImpl: the parts of a bevelled frame in the order made (owned by the frame
// entity as its children, not by the list), its size and its gutters.

#include "containers/pvector.hpp"

#include <iosfwd>

class VLGuiDialogArt;

class VLGuiBevelledFrameImpl
{
public:
    VLGuiBevelledFrameImpl();

    friend std::ostream& operator<<(std::ostream& out, const VLGuiBevelledFrameImpl& impl);

    ctl_pvector<VLGuiDialogArt> parts_;
    float width_ = 0.0f;
    float height_ = 0.0f;
    float verticalGutterWidth_ = 0.0f;
    float horizontalGutterHeight_ = 0.0f;
};
