/*
 * Picks a decoder by file extension, probes a movie's size, rate and length, and draws the movie's
 * frame surface. Both render and blit go through refreshFrame first, which locks the surface, lets
 * the derived class write into it through updateFrame, and unlocks it before the drawing starts.
 * The constructor replaces AUTOMATIC with a concrete mode and then creates the buffer or overlay
 * that mode needs, so render uses those pointers without checking them.
 */
#include "movies/movie.hpp"

#include "render/device.hpp"
#include "render/screenoverlay.hpp"

#include "moviedll/idirectshowmovieimpl.hpp"
#include "platform/video/kit.hpp"
#include "system/pathname.hpp"

#include <cctype>
#include <ostream>
#include <string>

namespace
{
// The text after the last '.' of the file name, lower case; empty without one.
std::string extensionOf(const SysPathName& path)
{
    // Searching the file name alone keeps a dot in a folder out of it: "movies.4xm\intro" has no
    // extension.
    const string name = path.filename();
    const std::string_view text = name.view();
    const std::size_t dot = text.rfind('.');
    if (dot == std::string_view::npos)
        return std::string();
    std::string extension(text.substr(dot + 1));
    // tolower is undefined for negative values, which a plain char can hold for bytes above 127,
    // hence the cast.
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

bool kitProbe(const std::string& file, FlicMovie::Info* pInfo)
{
    platform::video::KitMovie kit;
    if (!kit.open(file))
        return false;
    // Without video, the size, format and duration keep the defaults that FlicMovie::info has set.
    if (kit.hasVideo())
    {
        pInfo->width = kit.width();
        pInfo->height = kit.height();
        pInfo->format = kit.videoFormat() == 0 ? 0 : 3;
        // Twenty frames at 10 per second give 2 seconds; a rate of 0 gives 0 instead of a division
        // by zero.
        pInfo->duration = kit.framesPerSecond() > 0 ? float(double(kit.frameCount()) / kit.framesPerSecond()) : 0.0f;
    }
    pInfo->hasVideo = kit.hasVideo();
    pInfo->hasSound = kit.hasAudio();
    pInfo->fps = float(kit.framesPerSecond());
    kit.close();
    return true;
}

bool libraryProbe(const std::string& file, FlicMovie::Info* pInfo)
{
    FlicIDirectShowMovieImpl::Info info;
    if (!FlicIDirectShowMovieImpl::getMovieInfo(file.c_str(), &info))
        return false;
    pInfo->width = info.width;
    pInfo->height = info.height;
    pInfo->fps = info.fps;
    pInfo->duration = info.duration;
    pInfo->hasVideo = info.hasVideo;
    pInfo->hasSound = info.hasSound;
    pInfo->format = 2;
    // A file with sound alone fills the record but still counts as refused, so FlicMoviePlayer
    // makes no movie for it.
    return info.hasVideo;
}
} // namespace

bool isVadEdezoFile(const SysPathName& path)
{
    return extensionOf(path) == "4xm";
}

bool isDirectShowMovieFile(const SysPathName& path)
{
    const std::string extension = extensionOf(path);
    for (const char* known : {"avi", "mp3", "mpg", "mpe", "mpeg", "asf", "mov"})
        if (extension == known)
            return true;
    return false;
}

bool FlicMovie::info(const SysPathName& path, Info* pInfo)
{
    *pInfo = Info();
    if (!path.existsAsFile())
        return false;
    const std::string file = path.realPath().string();
    if (isVadEdezoFile(path))
        return kitProbe(file, pInfo);
    if (isDirectShowMovieFile(path))
        return libraryProbe(file, pInfo);
    return false;
}

FlicMovie::FlicMovie(const SysPathName& path, int width, int height, RenSurfaceBuffer::Format pixelFormat,
                     bool soundOn, FlicUpdateMode updateMode)
    : path_(path.pathname()),
      pFrame_(std::make_unique<RenSurfaceBuffer>(std::uint32_t(width), std::uint32_t(height), pixelFormat)),
      soundOn_(soundOn), updateMode_(updateMode)
{
    const RenDevice* pDevice = RenDevice::current();
    const std::uint32_t windowWidth = pDevice ? pDevice->windowWidth() : 0;
    const std::uint32_t windowHeight = pDevice ? pDevice->windowHeight() : 0;
    // Both sides must match: a 320x240 movie becomes BLIT in a 320x240 window and TEXTURED_QUAD in
    // a 640x480 one. The tests below use the resolved mode, so this has to come first.
    if (updateMode_ == AUTOMATIC)
        updateMode_ = pFrame_->width() == windowWidth && pFrame_->height() == windowHeight ? BLIT : TEXTURED_QUAD;
    if (updateMode_ == WINDOW_BUFFER)
        pWindowBuffer_ = std::make_unique<RenSurfaceBuffer>(windowWidth, windowHeight, pixelFormat);
    else if (updateMode_ == TEXTURED_QUAD)
        pOverlay_ = std::make_unique<RenScreenOverlay>(*pFrame_);
}

// Defined here because the header only declares RenScreenOverlay, and unique_ptr needs the
// complete type to delete it.
FlicMovie::~FlicMovie() = default;

void FlicMovie::refreshFrame()
{
    if (isPaused())
        return;
    RenSurfaceBuffer::Lock lock(*pFrame_);
    if (lock.isLocked())
        updateFrame(lock);
}

void FlicMovie::render(int x, int y)
{
    // Refreshing comes before the device check and the mode switch, so a movie goes on decoding
    // and can reach its end even when nothing is drawn.
    refreshFrame();
    const RenDevice* pDevice = RenDevice::current();
    if (!pDevice)
        return;
    if (x == -1 && y == -1)
    {
        const std::uint32_t windowWidth = pDevice->windowWidth();
        const std::uint32_t windowHeight = pDevice->windowHeight();
        x = y = 0;
        // A 320x240 frame in a 640x480 window lands at (160, 120). If either side fills or exceeds
        // the window, the frame goes to (0, 0), which also keeps the unsigned subtractions from
        // wrapping.
        if (pFrame_->width() < windowWidth && pFrame_->height() < windowHeight)
        {
            x = int(windowWidth - pFrame_->width()) / 2;
            y = int(windowHeight - pFrame_->height()) / 2;
        }
    }
    switch (updateMode_)
    {
    case BLIT:
        pFrame_->copyToBackBuffer(x, y);
        break;
    case WINDOW_BUFFER:
        if (pFrame_->enlargeInto(*pWindowBuffer_))
            pWindowBuffer_->copyToBackBuffer(0, 0);
        break;
    case TEXTURED_QUAD:
        pOverlay_->render();
        break;
    // AUTOMATIC was resolved by the constructor and is listed to complete the switch.
    case NO_DRAW:
    case AUTOMATIC:
        break;
    }
}

bool FlicMovie::blit(RenMutableTexture& target, std::uint32_t x, std::uint32_t y)
{
    refreshFrame();
    return pFrame_->blit(target, x, y, 0, 0);
}

std::ostream& operator<<(std::ostream& out, const FlicMovie& movie)
{
    return out << "Flic Movie " << movie.path_ << " " << movie.pFrame_->width() << "x" << movie.pFrame_->height()
               << std::endl;
}

std::ostream& operator<<(std::ostream& out, const FlicMovie::Info& info)
{
    out << "Information: " << std::endl;
    out << "  Width    : " << info.width << std::endl;
    out << "  Height   : " << info.height << std::endl;
    out << "  Format   : " << info.format << std::endl;
    out << "  FPS      : " << info.fps << std::endl;
    out << "  Duration : " << info.duration << std::endl;
    out << "  HasVideo : " << (info.hasVideo ? "Yes" : "No") << std::endl;
    out << "  HasSound : " << (info.hasSound ? "Yes" : "No") << std::endl;
    return out;
}
