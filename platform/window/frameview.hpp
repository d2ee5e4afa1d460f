#pragma once

// Where a frame of frameWidth x frameHeight shows in a window of w x h: scaled whole with its own
// shape and centred, black bars on the other sides. Header-only: the present path and the pointer
// mapping read the same view.

#include <cstdint>

namespace platform::window
{
struct FrameView
{
    int x = 0, y = 0, width = 0, height = 0;
};

inline FrameView frameView(int w, int h, int frameWidth, int frameHeight)
{
    FrameView view{0, 0, w, h};
    if (frameWidth <= 0 || frameHeight <= 0)
        return view;
    if (std::int64_t(w) * frameHeight > std::int64_t(h) * frameWidth)
    {
        view.width = static_cast<int>(std::int64_t(h) * frameWidth / frameHeight);
        view.x = (w - view.width) / 2;
    }
    else
    {
        view.height = static_cast<int>(std::int64_t(w) * frameHeight / frameWidth);
        view.y = (h - view.height) / 2;
    }
    return view;
}
} // namespace platform::window
