// The movie library: the input is a film (its size, odd or even, picks the pixel format), probed
// and opened as the game opens one, and played until its first frame arrives or a short while has
// passed (a film of one frame plays to its end), the frame copied under the lock.

#include "moviedll/directshowinterface.hpp"
#include "moviedll/directshowmovielock.hpp"

#include "testsupport/fuzzsupport.hpp"

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    const std::string name = fuzzsupport::writeInput("film.avi", pData, size);
    FlicIDirectShowMovieImpl::Info info;
    if (!FlicIDirectShowMovieImpl::getMovieInfo(name.c_str(), &info))
        return 0;
    const MoviePixelFormat format = (size & 1) ? MOVIE_PIXEL_FORMAT_BGRA : MOVIE_PIXEL_FORMAT_RGB565;
    FlicIDirectShowMovieImpl* pMovie = FlicDirectShowInterface::createDirectShowMovie(name.c_str(), format);
    if (!pMovie)
        return 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
    while (!pMovie->hadAnUpdate() && !pMovie->reachedEndOfMovie() && std::chrono::steady_clock::now() < until)
    {
        pMovie->checkMovieStatus();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (pMovie->hadAnUpdate())
    {
        const std::size_t bytes = std::size_t(pMovie->width()) * pMovie->height() * (format ? 4 : 2);
        std::vector<std::uint8_t> copy(bytes);
        const FlicDirectShowMovieLock lock(pMovie);
        std::memcpy(copy.data(), lock.pBuffer(), bytes);
        pMovie->resetUpdateFlag();
    }
    FlicDirectShowInterface::deleteDirectShowMovie(pMovie);
    return 0;
}
