#pragma once
// What the player and the kit check of a decoded picture before they convert it.

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

namespace platform::video
{
constexpr int maxPictureSide = 16384;

// A picture the scaler can convert: a pixel format it reads (a damaged film may leave the decoder
// without one, which the scaler does not survive) and a size that is taken.
inline bool convertible(int format, int width, int height)
{
    return format != AV_PIX_FMT_NONE && sws_isSupportedInput(static_cast<AVPixelFormat>(format)) > 0 && width > 0 &&
           height > 0 && width <= maxPictureSide && height <= maxPictureSide;
}
} // namespace platform::video
