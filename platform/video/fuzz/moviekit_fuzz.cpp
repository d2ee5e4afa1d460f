// The movie kit: the input is a film (its size picks the surface type and shape), opened and
// decoded frame by frame into a surface (at most 16 frames), its sound taken as it goes.

#include "platform/video/kit.hpp"

#include "testsupport/fuzzsupport.hpp"

#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    const std::string name = fuzzsupport::writeInput("film.4xm", pData, size);
    platform::video::KitMovie movie;
    if (!movie.open(name))
        return 0;
    const int surfaceType = 1 + int(size % 3);
    // The film's own size, or a small surface of another shape.
    const bool own = (size / 3) % 2 == 0;
    const int width = own ? movie.width() : 7;
    const int height = own ? movie.height() : 5;
    const int pitch = width * (surfaceType == 3 ? 4 : 2);
    std::vector<std::uint8_t> surface(std::size_t(pitch) * height);
    std::vector<std::uint8_t> sound(4096);
    (void)movie.videoFormat();
    (void)movie.frameCount();
    for (int frame = 0; frame < 16 && movie.moreFrames(); ++frame)
    {
        if (!movie.decodeNextFrame(surface.data(), width, height, pitch, surfaceType))
            break;
        while (movie.soundBytesReady() > 0)
            movie.takeSound(sound.data(), sound.size());
    }
    return 0;
}
