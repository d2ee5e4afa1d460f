#pragma once
// BaseDebugStream: a named output stream configured by the developer switch "Debug Streams"/<name>,
// a ";"-separated list of entries (case ignored):
//   "append"  reopen the file for every write      "cout"  write to standard output
//   "clock"   each line starts with the clock      "date"  each line starts with date and time
//   "none"    nothing                              "window" or "window:<title>"  the outside viewer
//   anything else: the file name (the last one wins).
// Streams on one file share it. Every stream is kept in one process-wide list that owns it: the
// crash report closes them, the base start-up's clean-up deletes them at exit.

#include "containers/string.hpp"

#include <iosfwd>
#include <string_view>

class BaseDebugStreamImpl;

class BaseDebugStream
{
public:
    ~BaseDebugStream();
    BaseDebugStream(const BaseDebugStream&) = delete;
    BaseDebugStream& operator=(const BaseDebugStream&) = delete;

    // The stream that callers write to.
    std::ostream& stream();
    bool isActive() const;
    // Where the text finally goes.
    std::ostream& outputStream();
    // A positive count adds blanks to the indentation, zero or less removes that many characters.
    void indent(int count);
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    const string& fileName() const;
    bool isAppending() const;
    // Writes the "Stream closed under control" trailer; later text goes nowhere.
    void close();

private:
    friend BaseDebugStream& baseCreateDebugStream(std::string_view name, std::string_view defaultConfiguration);
    friend class BaseDebugStreamImpl;
    friend void baseCloseDebugStreams();
    friend void baseDeleteDebugStreams();
    BaseDebugStream();

    BaseDebugStreamImpl* pImpl_;
    bool enabled_ = false;
};

BaseDebugStream& baseCreateDebugStream(std::string_view name, std::string_view defaultConfiguration);
void baseCloseDebugStreams();
void baseDeleteDebugStreams();

// Seconds since the program started, the clock of the "clock" prefix.
double baseProgramSeconds();
