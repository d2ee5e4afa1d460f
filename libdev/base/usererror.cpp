/*
 * Counts user errors by type and passes their text on to the error reporter and to a file. A
 * caller sets the type with setErrorType and then writes to stream(), which creates a
 * BaseUserErrorStream on first use. That stream gathers pieces until one ends a line, hands the
 * line to the reporter at a level taken from the current type, and writes each piece to the file
 * at once. The type is read when the line ends, so it must not change between the first piece and
 * the newline.
 */
#include "base/usererror.hpp"

#include "base/debugprint.hpp"
#include "base/environment.hpp"
#include "base/progressreporter.hpp"
#include "platform/system/userfolders.hpp"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>

class BaseUserErrorImpl
{
public:
    // Deletes only the stream made here; one given to setStream stays the caller's, who must keep
    // it alive while it is in use.
    ~BaseUserErrorImpl() { delete pOwnStream_; }

    // The stream in use: null until stream() is first called and again after setStream(nullptr),
    // in which case stream() falls back to pOwnStream_.
    std::ostream* pStream_ = nullptr;
    BaseUserErrorStream* pOwnStream_ = nullptr;
    std::uint32_t fatal_ = 0;
    std::uint32_t recoverable_ = 0;
    std::uint32_t warning_ = 0;
    int type_ = BaseUserError::RECOVERABLE;
};

std::filesystem::path userErrorPath(const std::filesystem::path& name)
{
    if (name.is_absolute())
        return name;
    return platform::system::dataFolder() / name;
}

namespace
{
// The user-error file, opened when the user-error stream is first made. A relative name is
// taken in the player's data folder, beside the screenshots: the game root is only read.
std::ofstream& userErrorFile()
{
    // Being static, the file is opened once per process: the name is looked up only then, and the
    // log of an earlier run is emptied.
    static std::ofstream file(
        userErrorPath(BaseEnvironment::instance().stringValue("Debug Streams", "userErrorFile", "usererrs.log").c_str()),
        std::ios::out | std::ios::trunc);
    return file;
}
} // namespace

BaseUserError::BaseUserError() : pImpl_(new BaseUserErrorImpl) {}

BaseUserError::~BaseUserError()
{
    delete pImpl_;
}

BaseUserError& BaseUserError::instance()
{
    static BaseUserError errors;
    return errors;
}

void BaseUserError::setErrorType(int type)
{
    pImpl_->type_ = type;
    if (type == FATAL)
        ++pImpl_->fatal_;
    else if (type == RECOVERABLE)
        ++pImpl_->recoverable_;
    else if (type == WARNING)
        ++pImpl_->warning_;
}

std::ostream& BaseUserError::stream()
{
    if (!pImpl_->pOwnStream_)
        pImpl_->pOwnStream_ = new BaseUserErrorStream;
    if (!pImpl_->pStream_)
        pImpl_->pStream_ = pImpl_->pOwnStream_;
    return *pImpl_->pStream_;
}

void BaseUserError::setStream(std::ostream* pStream)
{
    pImpl_->pStream_ = pStream;
}

std::uint32_t BaseUserError::fatalErrorCount() const
{
    return pImpl_->fatal_;
}

std::uint32_t BaseUserError::recoverableErrorCount() const
{
    return pImpl_->recoverable_;
}

std::uint32_t BaseUserError::totalErrorCount() const
{
    return pImpl_->fatal_ + pImpl_->recoverable_;
}

std::uint32_t BaseUserError::warningCount() const
{
    return pImpl_->warning_;
}

int BaseUserError::errorType() const
{
    return pImpl_->type_;
}

void BaseUserError::resetCounts()
{
    pImpl_->fatal_ = 0;
    pImpl_->recoverable_ = 0;
    pImpl_->warning_ = 0;
}

std::ostream& operator<<(std::ostream& out, const BaseUserError& errors)
{
    out << "BaseUserError " << std::endl;
    out << " Fatal error count: " << errors.fatalErrorCount() << std::endl;
    out << " recoverable error count: " << errors.recoverableErrorCount() << std::endl;
    out << " total error count: " << errors.totalErrorCount() << std::endl;
    out << " Warning count: " << errors.warningCount() << std::endl;
    out << " details in AppMonitor.\n";
    return out;
}

std::ostream& operator<<(std::ostream& out, const BaseUserErrorImpl& impl)
{
    baseWriteDebugStart(out, "BaseUserErrorImpl", &impl);
    baseWriteDebugEnd(out, "BaseUserErrorImpl", &impl);
    return out;
}

BaseUserErrorStream::BaseUserErrorStream() : BaseForwardingStream(&userErrorFile()) {}

void BaseUserErrorStream::write(const char* pText, std::size_t length)
{
    // The length check also guards the index below: with 0, length - 1 would wrap around.
    if (hasErrorReporter() && length > 0)
    {
        // Only the last character counts. "a\nb\n" in one write goes out as one message, and
        // "a\nb" waits for more text.
        const bool endsLine = pText[length - 1] == '\n' || pText[length - 1] == '\r';
        if (!endsLine && !collecting_)
        {
            collecting_ = true;
            lineLength_ = 0;
        }
        if (collecting_)
        {
            // One byte is kept for the terminating null. Of 3000 characters 2047 are taken; then
            // room is 0 and the rest of the line, its newline included, is dropped for the
            // reporter.
            const std::size_t room = kLineSize - 1 - lineLength_;
            const std::size_t take = length < room ? length : room;
            std::memcpy(line_ + lineLength_, pText, take);
            lineLength_ += take;
        }
        if (endsLine)
        {
            const int type = BaseUserError::instance().errorType();
            const int level = type == BaseUserError::FATAL ? 13 : type == BaseUserError::WARNING ? 12 : 11;
            if (collecting_)
            {
                line_[lineLength_] = '\0';
                collecting_ = false;
                lineLength_ = 0;
                // The reporter gets a pointer into line_, which the next line overwrites, so it
                // must copy a text it wants to keep.
                errorReporter().information(line_, level);
            }
            else
            {
                // A whole line in one write skips the collecting but is still copied, since pText
                // need not end with a null after length characters.
                const std::size_t take = length < kLineSize - 1 ? length : kLineSize - 1;
                std::memcpy(line_, pText, take);
                line_[take] = '\0';
                errorReporter().information(line_, level);
            }
        }
    }
    // The file gets the full text whatever the reporter received. It is flushed each time, so the
    // message survives an abort right after a fatal error.
    writeToTarget(pText, length);
    if (target())
        target()->flush();
}

std::ostream& operator<<(std::ostream& out, const BaseUserErrorStream& stream)
{
    baseWriteDebugStart(out, "BaseUserErrorStream", &stream);
    baseWriteDebugEnd(out, "BaseUserErrorStream", &stream);
    return out;
}
