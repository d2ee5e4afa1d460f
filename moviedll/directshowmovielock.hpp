#pragma once
// Holds a movie's frame-buffer lock for its lifetime.

#include "moviedll/idirectshowmovieimpl.hpp"

class FlicDirectShowMovieLock
{
public:
    explicit FlicDirectShowMovieLock(FlicIDirectShowMovieImpl* movie);
    ~FlicDirectShowMovieLock();
    FlicDirectShowMovieLock(const FlicDirectShowMovieLock&) = delete;
    FlicDirectShowMovieLock& operator=(const FlicDirectShowMovieLock&) = delete;

    // Height rows of width pixels in the movie's pixel format, top row first, no padding. Valid only
    // while the lock is held.
    void* pBuffer() const;

private:
    FlicIDirectShowMovieImpl* pMovie_;
};
