#pragma once
// A kind of outside input with its own number (0 to 255) and name. Its values are recorded as
// records of a 2-byte tag (number * 256 + key, little-endian) and the value's bytes.
//
// Every user of a channel follows one pattern for one input: when the recorder plays back, the
// value is the channel's playback of its key and the live source is not asked; otherwise the
// value is taken live and, when recording, recorded under its key. A playback that fails (end of
// the file, a cut record, another channel's or key's record) answers 0, an empty string or
// zeroed bytes and switches the recorder off, so the caller can take the live value instead.

#include "containers/string.hpp"

#include <cstddef>
#include <iosfwd>
#include <string_view>

class RecChannel
{
public:
    RecChannel(int number, std::string_view name);
    virtual ~RecChannel();

    int number() const;
    const string& name() const;

    // The display name of a key; "UNKNOWN" for a key the channel does not know.
    virtual string keyName(int key) const;

    void recordInt(int key, int value) const;
    void recordDouble(int key, double value) const;
    void recordString(int key, std::string_view value) const;
    void recordBuffer(int key, std::size_t n, const void* pBytes) const;

    int playbackInt(int key) const;
    double playbackDouble(int key) const;
    string playbackString(int key) const;
    // Fills n bytes; false (and zeroed bytes) when the playback failed.
    bool playbackBuffer(int key, std::size_t n, void* pDestination) const;

    // Ends the playback with a message, for a value that was read but cannot be this run's.
    void stopPlayback(int key, std::string_view why) const;

    friend std::ostream& operator<<(std::ostream& out, const RecChannel& channel);

private:
    int number_;
    string name_;
};
