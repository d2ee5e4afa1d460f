/*
 * Carries the text of named debug streams to a file, standard output or a window.
 * baseCreateDebugStream reads a stream's configuration, configure turns it into flags and a file
 * name, and open chooses the output after searching the list at gpFirstStream for streams on the
 * same file. Text then passes through the prefix stream's buffer into put, which adds the line
 * prefix and hands it on. Streams on one file share the open file of one of them, or, once one
 * asks for appending, all reopen it for every write. Because of this sharing, all streams must be
 * closed before one is deleted.
 */
#include "base/debugstream.hpp"

#include "base/environment.hpp"
#include "base/windowstream.hpp"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <iostream>
#include <streambuf>
#include <unistd.h>

double baseProgramSeconds()
{
    // The first call fixes the start, so every later result counts from that call.
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

namespace
{
bool equalNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    // The casts matter: tolower is undefined for a negative char other than EOF.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Opens the file for appending, writes, closes again, for every write.
class BaseAppendFileBuf : public std::streambuf
{
public:
    // With no name set, append drops the text.
    void setFileName(const string& name) { fileName_ = name; }
    // Empties the file.
    void empty() const
    {
        const int fd = ::open(fileName_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd >= 0)
            ::close(fd);
    }

protected:
    int_type overflow(int_type c) override
    {
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        const char character = traits_type::to_char_type(c);
        append(&character, 1);
        return c;
    }
    // Reports the full count even if the file could not be opened or written, so the stream stays
    // good and later writes are tried again.
    std::streamsize xsputn(const char* pText, std::streamsize count) override
    {
        append(pText, static_cast<std::size_t>(count));
        return count;
    }

private:
    void append(const char* pText, std::size_t length) const
    {
        if (fileName_.empty())
            return;
        const int fd = ::open(fileName_.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        if (fd < 0)
            return;
        // write may take only part of the text; the loop goes on with the rest and gives up on an
        // error.
        while (length > 0)
        {
            const ssize_t written = ::write(fd, pText, length);
            if (written <= 0)
                break;
            pText += written;
            length -= static_cast<std::size_t>(written);
        }
        ::close(fd);
    }

    string fileName_;
};

// Puts the date, the clock and the indentation in front of every line.
class BasePrefixStream : public std::ostream
{
public:
    // The base is built before buffer_, so it starts with no buffer. Setting it here also clears
    // the error state that a null buffer causes.
    BasePrefixStream() : std::ostream(nullptr), buffer_(this) { rdbuf(&buffer_); }

    void setOutput(std::ostream* pOutput) { pOutput_ = pOutput; }
    std::ostream* output() const { return pOutput_; }
    void setDate(bool on) { date_ = on; }
    void setClock(bool on) { clock_ = on; }
    string& indentation() { return indentation_; }

    // Splits the text at newlines. For "ab\ncd" at a line start it writes the prefix, "ab\n", a
    // flush, the prefix again and "cd". The state lasts between calls, so a line written in pieces
    // gets one prefix.
    void put(const char* pText, std::size_t length)
    {
        if (!pOutput_)
            return;
        std::size_t from = 0;
        for (std::size_t i = 0; i < length; ++i)
        {
            // The prefix waits for the first character of a line, so text ending in a newline
            // leaves no lone prefix behind. An empty line still gets one.
            if (atLineStart_)
            {
                writePrefix();
                atLineStart_ = false;
            }
            if (pText[i] == '\n')
            {
                atLineStart_ = true;
                pOutput_->write(pText + from, static_cast<std::streamsize>(i + 1 - from));
                pOutput_->flush();
                from = i + 1;
            }
        }
        if (from < length)
            pOutput_->write(pText + from, static_cast<std::streamsize>(length - from));
    }

private:
    void writePrefix()
    {
        if (date_)
        {
            const std::time_t now = std::time(nullptr);
            char text[32];
            // ctime_r gives 24 characters and a newline; writing just 24 keeps the prefix on the
            // line.
            if (ctime_r(&now, text))
                pOutput_->write(text, 24) << "  ";
        }
        if (clock_)
        {
            char text[32];
            // Eight columns and two blanks: 12.5 seconds becomes "   12.50  ".
            std::snprintf(text, sizeof text, "%8.2f  ", baseProgramSeconds());
            *pOutput_ << text;
        }
        pOutput_->write(indentation_.c_str(), static_cast<std::streamsize>(indentation_.size()));
    }

    // Hands everything to the owner's put and holds no text itself, so nothing waits here for a
    // flush.
    class Buffer : public std::streambuf
    {
    public:
        explicit Buffer(BasePrefixStream* pOwner) : pOwner_(pOwner) {}

    protected:
        int_type overflow(int_type c) override
        {
            if (traits_type::eq_int_type(c, traits_type::eof()))
                return traits_type::not_eof(c);
            const char character = traits_type::to_char_type(c);
            pOwner_->put(&character, 1);
            return c;
        }
        std::streamsize xsputn(const char* pText, std::streamsize count) override
        {
            pOwner_->put(pText, static_cast<std::size_t>(count));
            return count;
        }

    private:
        BasePrefixStream* pOwner_;
    };

    Buffer buffer_;
    std::ostream* pOutput_ = nullptr;
    bool date_ = false;
    bool clock_ = false;
    bool atLineStart_ = true;
    string indentation_;
};

BaseDebugStream* gpFirstStream = nullptr; // the newest first
} // namespace

class BaseDebugStreamImpl
{
public:
    ~BaseDebugStreamImpl() { delete pWindowStream_; }

    // Reads the configuration text.
    void configure(std::string_view configuration)
    {
        // For "append;log.txt", 14 characters long, the first pass takes "append" and sets from to
        // 7; the second finds no ";", takes "log.txt" and sets from to 15, which ends the loop. An
        // empty text makes one pass with an empty entry.
        std::size_t from = 0;
        while (from <= configuration.size())
        {
            std::size_t end = configuration.find(';', from);
            if (end == std::string_view::npos)
                end = configuration.size();
            const std::string_view entry = configuration.substr(from, end - from);
            from = end + 1;
            if (entry.empty() || equalNoCase(entry, "none"))
                continue;
            if (equalNoCase(entry, "append"))
                append_ = true;
            else if (equalNoCase(entry, "cout"))
                cout_ = true;
            else if (equalNoCase(entry, "clock"))
                prefix_.setClock(true);
            else if (equalNoCase(entry, "date"))
                prefix_.setDate(true);
            else if (equalNoCase(entry, "window") || (entry.size() >= 7 && equalNoCase(entry.substr(0, 7), "window:")))
            {
                if (!pWindowStream_)
                    pWindowStream_ = new BaseWindowStream;
            }
            else
                fileName_ = entry;
        }
    }

    // Called when a new stream wants to append to a file this one may hold open. Does nothing if
    // this stream appends already.
    void switchToAppending()
    {
        if (append_)
            return;
        // Buffered text must reach the file before others append, or it would land after or over
        // theirs.
        fileStream_.flush();
        append_ = true;
        appendBuffer_.setFileName(fileName_);
        // Text written from now on must not overwrite what others append: the stream and the streams
        // that alias it move to the append buffer.
        if (prefix_.output() == &fileStream_)
            prefix_.setOutput(&appendStream_);
        for (BaseDebugStream* pOther = gpFirstStream; pOther; pOther = pOther->pImpl_->pNext_)
            if (pOther->pImpl_->pAlias_ && pOther->pImpl_->pAlias_->pImpl_ == this &&
                pOther->pImpl_->prefix_.output() == &fileStream_)
                pOther->pImpl_->prefix_.setOutput(&appendStream_);
    }

    // Joins the list and picks the output. The search runs before the stream is linked in, so it
    // cannot find itself.
    void open(BaseDebugStream* pOwner)
    {
        bool fileInUse = false;
        if (!fileName_.empty())
            for (BaseDebugStream* pOther = gpFirstStream; pOther; pOther = pOther->pImpl_->pNext_)
            {
                BaseDebugStreamImpl& other = *pOther->pImpl_;
                if (other.fileName_.empty() || !equalNoCase(other.fileName_, fileName_))
                    continue;
                // Names that differ only in case name one file, as on the system the names come from.
                fileName_ = other.fileName_;
                fileInUse = true;
                // Appending spreads both ways: a new appending stream switches the others, and a
                // stream already appending makes the new one append too.
                if (append_)
                    other.switchToAppending();
                if (other.append_)
                    append_ = true;
                // The last match wins, which is the oldest stream in the list, as new ones are put
                // in front.
                if (!append_)
                    pAlias_ = pOther;
            }
        pNext_ = gpFirstStream;
        gpFirstStream = pOwner;

        // Takes the other stream's output, not its prefix stream, so lines carry only the prefix
        // of the stream they were written to.
        if (pAlias_)
            prefix_.setOutput(&pAlias_->outputStream());
        else
        {
            if (!fileName_.empty() && append_)
            {
                appendBuffer_.setFileName(fileName_);
                // Emptied only for the first user of the file; otherwise the text of the other
                // streams would be lost.
                if (!fileInUse)
                    appendBuffer_.empty();
                prefix_.setOutput(&appendStream_);
            }
            else if (!fileName_.empty())
            {
                fileStream_.open(fileName_.c_str(), std::ios::out | std::ios::trunc);
                if (fileStream_.is_open())
                    prefix_.setOutput(&fileStream_);
            }
            // Later choices replace earlier ones: standard output goes before a file, and a window
            // before both.
            if (cout_)
                prefix_.setOutput(&std::cout);
            if (pWindowStream_)
                prefix_.setOutput(pWindowStream_);
        }
    }

    std::ofstream fileStream_;
    BaseAppendFileBuf appendBuffer_;
    std::ostream appendStream_{&appendBuffer_};
    BasePrefixStream prefix_;
    BaseDebugStream* pAlias_ = nullptr;
    BaseDebugStream* pNext_ = nullptr;
    BaseWindowStream* pWindowStream_ = nullptr;
    string fileName_;
    bool append_ = false;
    bool cout_ = false;
    bool configured_ = false;
};

BaseDebugStream::BaseDebugStream() : pImpl_(new BaseDebugStreamImpl) {}

BaseDebugStream::~BaseDebugStream()
{
    close();
    delete pImpl_;
}

std::ostream& BaseDebugStream::stream()
{
    return pImpl_->prefix_;
}

bool BaseDebugStream::isActive() const
{
    return pImpl_->prefix_.output() != nullptr;
}

// Follows the alias to the stream that holds the real output.
std::ostream& BaseDebugStream::outputStream()
{
    if (pImpl_->pAlias_)
        return pImpl_->pAlias_->outputStream();
    if (pImpl_->append_)
        return pImpl_->appendStream_;
    if (pImpl_->cout_)
        return std::cout;
    return pImpl_->fileStream_;
}

void BaseDebugStream::indent(int count)
{
    string& text = pImpl_->prefix_.indentation();
    if (count > 0)
        text.append(static_cast<std::size_t>(count), ' ');
    else
    {
        // Widened before negating, since the lowest int has no positive counterpart. Removing more
        // than there is empties the indentation: 2 blanks and a count of -5 leave none.
        const std::size_t remove = static_cast<std::size_t>(-static_cast<long long>(count));
        text.resize(remove >= text.size() ? 0 : text.size() - remove);
    }
}

const string& BaseDebugStream::fileName() const
{
    return pImpl_->fileName_;
}

bool BaseDebugStream::isAppending() const
{
    return pImpl_->append_;
}

// Can be called again: without an output, put drops the trailer.
void BaseDebugStream::close()
{
    BaseDebugStreamImpl& impl = *pImpl_;
    std::ostream& out = impl.prefix_;
    // Ends a line that was left unfinished, so the trailer starts on its own line.
    out << '\n' << std::flush;
    out << "======================"
        << " Stream closed under control "
        << "======================" << '\n'
        << std::flush;
    // The file is flushed but stays open, as streams that alias this one may still write their
    // trailers through it.
    if (!impl.pAlias_ && !impl.fileName_.empty() && !impl.append_)
        impl.fileStream_.flush();
    impl.pAlias_ = nullptr;
    impl.append_ = false;
    // Without its name, a closed stream no longer counts as a user of the file when open searches
    // the list.
    impl.fileName_.clear();
    impl.cout_ = false;
    delete impl.pWindowStream_;
    impl.pWindowStream_ = nullptr;
    // Must come after the trailer, which would otherwise go nowhere.
    impl.prefix_.setOutput(nullptr);
}

// The list owns the new stream, so the caller must not delete it: the destructor does not unlink
// it. The enabled flag starts as true only if an output was found.
BaseDebugStream& baseCreateDebugStream(std::string_view name, std::string_view defaultConfiguration)
{
    auto* pStream = new BaseDebugStream;
    const string configuration = BaseEnvironment::instance().stringValue("Debug Streams", name, defaultConfiguration);
    pStream->pImpl_->configure(configuration);
    pStream->pImpl_->open(pStream);
    pStream->pImpl_->configured_ = true;
    pStream->enabled_ = pStream->isActive();
    return *pStream;
}

void baseCloseDebugStreams()
{
    for (BaseDebugStream* pStream = gpFirstStream; pStream; pStream = pStream->pImpl_->pNext_)
        if (pStream->isActive())
            pStream->close();
}

void baseDeleteDebugStreams()
{
    // Close all first: a stream may write through another one's file.
    baseCloseDebugStreams();
    while (gpFirstStream)
    {
        // Read before the delete, which frees the link too.
        BaseDebugStream* pNext = gpFirstStream->pImpl_->pNext_;
        delete gpFirstStream;
        gpFirstStream = pNext;
    }
}
