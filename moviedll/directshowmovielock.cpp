/*
 * Locks the movie's mutex on construction and unlocks it on destruction, which keeps renderSample
 * out of the buffer meanwhile.
 */
#include "moviedll/directshowmovielock.hpp"

FlicDirectShowMovieLock::FlicDirectShowMovieLock(FlicIDirectShowMovieImpl* movie) : pMovie_(movie)
{
    pMovie_->lock_.lock();
}

FlicDirectShowMovieLock::~FlicDirectShowMovieLock()
{
    pMovie_->lock_.unlock();
}

void* FlicDirectShowMovieLock::pBuffer() const
{
    return pMovie_->buffer_.data();
}
