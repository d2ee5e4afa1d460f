#pragma once
// The run recorder: every outside input passes through it, so that a run can be recorded to a
// file and played back exactly.
//
// The state is off, recording or playing back for the whole run; playback ends early (and the
// run goes on with live inputs) when the file runs out, is cut short, or holds a record of
// another channel or key than the one asked for.

#include <iosfwd>
#include <string_view>

class RecRecorder
{
public:
    enum State
    {
        OFF = 0,
        RECORDING = 1,
        PLAYING = 2
    };

    // The facade; makes sure the implementation exists (and has chosen its state).
    static RecRecorder& instance();

    State state() const;
    // True once a playback read failed (as opposed to the recording running out after its last
    // record): the value it gave is not the recorded one. Cleared by configure.
    bool playbackFailed() const;

    // false raises and true lowers the nesting count of recording suspensions.
    void enableRecording(bool enable);
    int recordingSuspensions() const;

    // Chooses the state from the two file names as the start does from its switches: playback
    // when playbackFrom names an existing file, else recording when recordTo is not empty.
    // Files of an earlier choice are closed.
    void configure(std::string_view playbackFrom, std::string_view recordTo);

    // Writes what was recorded so far to the file.
    void flush();

    friend std::ostream& operator<<(std::ostream& out, const RecRecorder& recorder);

    RecRecorder(const RecRecorder&) = delete;
    RecRecorder& operator=(const RecRecorder&) = delete;

private:
    RecRecorder() = default;
};
