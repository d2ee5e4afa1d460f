#pragma once
// The recorder's state and files; reached only through RecRecorder and RecChannel.

#include "recorder/recorder.hpp"

#include "containers/string.hpp"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <iosfwd>
#include <string_view>

class RecChannel;

class RecRecorderImpl
{
public:
    static RecRecorderImpl& instance();

    RecRecorder::State state() const { return state_; }
    bool playbackFailed() const { return playbackFailed_; }
    void configure(std::string_view playbackFrom, std::string_view recordTo);
    void flush();

    void enableRecording(bool enable) { suspensions_ += enable ? -1 : 1; }
    int suspensions() const { return suspensions_; }

    // One record: the tag of the channel and key, then n value bytes.
    void write(const RecChannel& channel, int key, const void* pBytes, std::size_t n);
    // Reads the next record into pBytes when its tag is the channel's and key's and all its n
    // bytes are there; otherwise reports why, switches the recorder off and answers false.
    bool read(const RecChannel& channel, int key, void* pBytes, std::size_t n);
    // Bytes of the playback file not yet read.
    std::uint64_t bytesLeft() const;
    // Ends playback with a message naming the record that could not be read; the playback has failed.
    void stopPlayback(const RecChannel& channel, int key, std::string_view why);

    friend std::ostream& operator<<(std::ostream& out, const RecRecorderImpl& impl);

private:
    RecRecorderImpl();
    ~RecRecorderImpl();
    void closeFiles();

    RecRecorder::State state_ = RecRecorder::OFF;
    std::ofstream recordFile_;
    std::ifstream playbackFile_;
    int suspensions_ = 0;
    bool playbackFailed_ = false;
    string recordName_;
    string playbackName_;
    std::uint64_t playbackSize_ = 0;
    std::uint64_t playbackPosition_ = 0;
};
