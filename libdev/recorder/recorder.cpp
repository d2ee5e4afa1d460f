/*
 * Keeps one recorder for the whole process, which either appends tagged input values to a file or
 * hands them back in the same order. The constructor makes the first choice of state from the
 * environment, and configure can make it again later. Values pass through write and read, which
 * act only in their own state; when one of them fails it reports why, closes the files and leaves
 * the state OFF. The methods of RecRecorder hold no data and forward to the single
 * RecRecorderImpl.
 */
#include "recorder/recorder.hpp"

#include "base/debugprint.hpp"

#include "recorder/channel.hpp"
#include "recorder/impl/recorderimpl.hpp"

#include "system/pathname.hpp"
#include "system/pathresolver.hpp"

#include "base/crash.hpp"
#include "base/environment.hpp"

#include <iostream>

namespace
{
std::ostream& messages()
{
    return std::cerr;
}

bool existsAsFile(std::string_view path)
{
    return SysPathName(path).existsAsFile();
}

// A run that crashes keeps what it recorded.
void flushRecording()
{
    RecRecorderImpl::instance().flush();
}
} // namespace

RecRecorderImpl& RecRecorderImpl::instance()
{
    // Built at the first call, so the environment is read and a file possibly opened at that
    // moment, not at program start.
    static RecRecorderImpl impl;
    return impl;
}

RecRecorderImpl::RecRecorderImpl()
{
    BaseEnvironment& environment = BaseEnvironment::instance();
    const string playbackFrom = environment.stringValue("Recorder", "playback from", "");
    // "record to" is read only when "playback from" is empty.
    const string recordTo =
        playbackFrom.empty() ? environment.stringValue("Recorder", "record to", "") : string();
    configure(playbackFrom.view(), recordTo.view());
    // Only the function is handed over here. It calls instance(), which must not be entered again
    // while this constructor is still running.
    baseAddCrashFunction(&flushRecording);
}

RecRecorderImpl::~RecRecorderImpl()
{
    closeFiles();
}

// Works with neither file open, which is why is_open is asked first: closing a stream that is not
// open would set its failbit. The names, the playback position and playbackFailed_ are left as
// they were, so they can still be printed or asked for afterwards.
void RecRecorderImpl::closeFiles()
{
    if (recordFile_.is_open())
        recordFile_.close();
    if (playbackFile_.is_open())
        playbackFile_.close();
    state_ = RecRecorder::OFF;
}

// Closing comes first and sets OFF, and the new state is set only once a file is open, so every
// early return leaves the recorder off. The suspension count is not touched.
void RecRecorderImpl::configure(std::string_view playbackFrom, std::string_view recordTo)
{
    closeFiles();
    playbackFailed_ = false;
    playbackName_ = playbackFrom;
    recordName_ = recordTo;
    if (!playbackFrom.empty())
    {
        // A playback file that does not exist leaves the recorder off; "record to" is not looked at.
        if (!existsAsFile(playbackFrom))
            return;
        SysPathResolver::instance().open(playbackFile_, playbackFrom);
        if (!playbackFile_.is_open())
        {
            messages() << "Recorder: cannot open the playback file \"" << playbackFrom
                       << "\"; the run takes live inputs" << std::endl;
            return;
        }
        // The size is found by seeking to the end and is the limit that bytesLeft counts against.
        // An empty file still starts PLAYING; its first read then fails with "the recording has
        // ended".
        playbackFile_.seekg(0, std::ios::end);
        playbackSize_ = static_cast<std::uint64_t>(playbackFile_.tellg());
        playbackFile_.seekg(0, std::ios::beg);
        playbackPosition_ = 0;
        state_ = RecRecorder::PLAYING;
        return;
    }
    if (recordTo.empty())
        return;
    SysPathResolver::instance().open(recordFile_, recordTo);
    if (!recordFile_.is_open())
    {
        messages() << "Recorder: cannot create the recording file \"" << recordTo
                   << "\"; the run is not recorded" << std::endl;
        return;
    }
    state_ = RecRecorder::RECORDING;
}

// Does nothing unless a recording file is open, because the crash function calls it in whatever
// state the run is.
void RecRecorderImpl::flush()
{
    if (recordFile_.is_open())
        recordFile_.flush();
}

void RecRecorderImpl::write(const RecChannel& channel, int key, const void* pBytes, std::size_t n)
{
    if (state_ != RecRecorder::RECORDING)
        return;
    // The key comes first, then the channel, one low byte each: channel 26 with key 3 gives 03 1a.
    // read masks in the same way, so only the low bytes tell records apart.
    const char tag[2] = {static_cast<char>(key & 0xff), static_cast<char>(channel.number() & 0xff)};
    recordFile_.write(tag, 2);
    recordFile_.write(static_cast<const char*>(pBytes), static_cast<std::streamsize>(n));
    // A stream stays failed once a write has failed, so this one test covers both the tag and the
    // value.
    if (!recordFile_)
    {
        messages() << "Recorder: cannot write the recording file \"" << recordName_
                   << "\"; recording stops" << std::endl;
        closeFiles();
    }
}

std::uint64_t RecRecorderImpl::bytesLeft() const
{
    // The values are unsigned, so a plain subtraction would wrap to a huge number if the position
    // ever passed the size.
    return playbackSize_ > playbackPosition_ ? playbackSize_ - playbackPosition_ : 0;
}

// The byte in the message is the start of the record when its tag failed, and two further on when
// its value did, because read has moved past the tag by then.
void RecRecorderImpl::stopPlayback(const RecChannel& channel, int key, std::string_view why)
{
    messages() << "Recorder: playback of \"" << playbackName_ << "\" stops at byte " << playbackPosition_
               << " reading channel " << channel.number() << " \"" << channel.name() << "\" key " << key
               << " \"" << channel.keyName(key) << "\": " << why << "; the run goes on with live inputs"
               << std::endl;
    // closeFiles does not reset this flag, so a caller can still ask for it once the state is OFF.
    playbackFailed_ = true;
    closeFiles();
}

// When it answers false the caller has no recorded value to use, whether playback was off already
// or has just stopped; playbackFailed tells a failed playback from a finished one.
bool RecRecorderImpl::read(const RecChannel& channel, int key, void* pBytes, std::size_t n)
{
    if (state_ != RecRecorder::PLAYING)
        return false;
    // Zero bytes are left here only for an empty file, since the read that takes the last value
    // also ends playback. One byte left is half a tag.
    if (bytesLeft() < 2)
    {
        stopPlayback(channel, key, bytesLeft() == 0 ? "the recording has ended" : "the last record is cut short");
        return false;
    }
    // Unsigned, so that a byte such as 0xff compares as 255 with the masked numbers below.
    unsigned char tag[2] = {0, 0};
    playbackFile_.read(reinterpret_cast<char*>(tag), 2);
    if (!playbackFile_)
    {
        stopPlayback(channel, key, "the recording cannot be read");
        return false;
    }
    if (tag[0] != (key & 0xff) || tag[1] != (channel.number() & 0xff))
    {
        // Feeding this record's bytes to another input would replay a different run.
        string why("the next record is of channel ");
        why += std::to_string(tag[1]);
        why += " key ";
        why += std::to_string(tag[0]);
        stopPlayback(channel, key, why);
        return false;
    }
    // Moved only after the tag has matched, so the message of a mismatch gives the byte where the
    // other record starts.
    playbackPosition_ += 2;
    if (bytesLeft() < n)
    {
        stopPlayback(channel, key, "the record is cut short");
        return false;
    }
    playbackFile_.read(static_cast<char*>(pBytes), static_cast<std::streamsize>(n));
    if (!playbackFile_)
    {
        stopPlayback(channel, key, "the recording cannot be read");
        return false;
    }
    playbackPosition_ += n;
    // Ending here rather than at the next read keeps playbackFailed_ false for a recording used up
    // exactly. With a single int record of 6 bytes, the position goes 0, 2, 6 and the state is OFF
    // when the value is returned.
    if (bytesLeft() == 0)
    {
        // The last value is given; every later input is live.
        messages() << "Recorder: playback of \"" << playbackName_ << "\" is complete" << std::endl;
        closeFiles();
    }
    return true;
}

std::ostream& operator<<(std::ostream& out, const RecRecorderImpl& impl)
{
    baseWriteDebugStart(out, "RecRecorderImpl", &impl);
    out << "state_ " << static_cast<int>(impl.state_) << std::endl;
    out << "recordFile_ \"" << impl.recordName_ << "\"" << (impl.recordFile_.is_open() ? " open" : " closed")
        << std::endl;
    out << "playbackFile_ \"" << impl.playbackName_ << "\"" << (impl.playbackFile_.is_open() ? " open" : " closed")
        << " at " << impl.playbackPosition_ << " of " << impl.playbackSize_ << std::endl;
    out << "suspensions_ " << impl.suspensions_ << std::endl;
    baseWriteDebugEnd(out, "RecRecorderImpl", &impl);
    return out;
}

RecRecorder& RecRecorder::instance()
{
    static RecRecorder facade;
    RecRecorderImpl::instance();
    return facade;
}

RecRecorder::State RecRecorder::state() const
{
    return RecRecorderImpl::instance().state();
}

bool RecRecorder::playbackFailed() const
{
    return RecRecorderImpl::instance().playbackFailed();
}

// Every false needs its own true to bring the count back, as configure does not reset it.
void RecRecorder::enableRecording(bool enable)
{
    RecRecorderImpl::instance().enableRecording(enable);
}

int RecRecorder::recordingSuspensions() const
{
    return RecRecorderImpl::instance().suspensions();
}

void RecRecorder::configure(std::string_view playbackFrom, std::string_view recordTo)
{
    RecRecorderImpl::instance().configure(playbackFrom, recordTo);
}

void RecRecorder::flush()
{
    RecRecorderImpl::instance().flush();
}

std::ostream& operator<<(std::ostream& out, const RecRecorder& recorder)
{
    baseWriteDebugStart(out, "RecRecorder", &recorder);
    out << RecRecorderImpl::instance();
    baseWriteDebugEnd(out, "RecRecorder", &recorder);
    return out;
}
