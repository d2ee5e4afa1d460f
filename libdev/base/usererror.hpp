#pragma once
// BaseUserError: counts the user errors (problems with the game's data or the user's files) by
// type and takes their texts: the user-error log ("Debug Streams"/"userErrorFile", default
// "usererrs.log", a relative name taken in the player's data folder) gets every text, the error
// reporter each line. A fatal count above zero ends the program through the crash report (the
// main loop checks it).
//
// Callers set the type first, then write the text to stream(), ending it with a newline.

#include "base/forwardingstream.hpp"

#include <cstdint>
#include <filesystem>
#include <iosfwd>

class BaseUserErrorImpl;

class BaseUserError
{
public:
    enum ErrorType
    {
        FATAL = 0,
        RECOVERABLE = 1,
        WARNING = 2
    };

    static BaseUserError& instance();

    // Sets the current type and counts one error of it; another number only sets the type.
    void setErrorType(int type);
    std::ostream& stream();
    void setStream(std::ostream* pStream);

    std::uint32_t fatalErrorCount() const;
    std::uint32_t recoverableErrorCount() const;
    // Fatal plus recoverable: warnings are not errors.
    std::uint32_t totalErrorCount() const;
    std::uint32_t warningCount() const;
    int errorType() const;
    void resetCounts();

    BaseUserError(const BaseUserError&) = delete;
    BaseUserError& operator=(const BaseUserError&) = delete;

private:
    BaseUserError();
    ~BaseUserError();
    friend std::ostream& operator<<(std::ostream& out, const BaseUserError& errors);
    BaseUserErrorImpl* pImpl_;
};

std::ostream& operator<<(std::ostream& out, const BaseUserError& errors);

// Forwards user-error text to the user-error file and, a line at a time, to the error reporter
// at level 13 (fatal), 12 (warning) or 11 (otherwise).
class BaseUserErrorStream : public BaseForwardingStream
{
public:
    BaseUserErrorStream();
    void write(const char* pText, std::size_t length) override;

private:
    static constexpr std::size_t kLineSize = 2048;
    char line_[kLineSize];
    std::size_t lineLength_ = 0;
    bool collecting_ = false;
};

std::ostream& operator<<(std::ostream& out, const BaseUserErrorStream& stream);

// Where the user-error file of that name is written: an absolute name as it stands, a relative one
// in the data folder (platform::system::dataFolder; the working folder when there is none).
std::filesystem::path userErrorPath(const std::filesystem::path& name);
std::ostream& operator<<(std::ostream& out, const BaseUserErrorImpl& impl);
