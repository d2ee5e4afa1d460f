#pragma once
// The movie library's factory: makes and deletes playing movies.

#include "moviedll/idirectshowmovieimpl.hpp"

#include <cstdint>

class FlicDirectShowInterface
{
public:
    // The playing movie, or null when the file cannot be played. The movie belongs to the library until
    // it is handed to deleteDirectShowMovie.
    static FlicIDirectShowMovieImpl* createDirectShowMovie(const char* fileName, MoviePixelFormat format);
    // Stops and destroys the movie; sets the pointer to null in every case.
    static void deleteDirectShowMovie(FlicIDirectShowMovieImpl*& movie);

    FlicDirectShowInterface& operator=(const FlicDirectShowInterface& other);

private:
    std::int32_t reserved_ = 0;
};
