/*
 * Opens a movie in steps that can each refuse it (name, probe, player connection), starts it when
 * they have passed, and stops it again before deletion.
 */
#include "moviedll/directshowinterface.hpp"

#include "platform/video/video.hpp"

#include <cstring>

FlicIDirectShowMovieImpl* FlicDirectShowInterface::createDirectShowMovie(const char* fileName,
                                                                        MoviePixelFormat format)
{
    // The + 1 counts the terminating null, so a name may have at most maxNameLength - 1
    // characters.
    if (!fileName || std::strlen(fileName) + 1 > platform::video::maxNameLength)
        return nullptr;
    FlicIDirectShowMovieImpl::Info info;
    if (!FlicIDirectShowMovieImpl::getMovieInfo(fileName, &info))
        return nullptr;
    auto* pMovie = new FlicIDirectShowMovieImpl(fileName, format, info);
    if (!pMovie->isConnected())
    {
        delete pMovie;
        return nullptr;
    }
    pMovie->pPlayer_->start();
    return pMovie;
}

void FlicDirectShowInterface::deleteDirectShowMovie(FlicIDirectShowMovieImpl*& movie)
{
    if (movie)
    {
        movie->pPlayer_->stop();
        delete movie;
    }
    movie = nullptr;
}

FlicDirectShowInterface& FlicDirectShowInterface::operator=(const FlicDirectShowInterface& other)
{
    reserved_ = other.reserved_;
    return *this;
}
