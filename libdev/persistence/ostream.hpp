#pragma once
// The persistence output stream: writes object graphs to a binary output stream that the
// caller opened and keeps open while this stream lives.
//
// Each top-level item is gathered in the stream's buffer and handed to the target once it is
// complete. An item that cannot be read back (nested more deeply than PER_MAX_NESTING) is not
// handed over at all: the stream and its target are marked failed and errorText names why.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

class PersistenceImplementationWrite;

class PerOstream
{
public:
    explicit PerOstream(std::ostream& target);
    virtual ~PerOstream();

    PerOstream(const PerOstream&) = delete;
    PerOstream& operator=(const PerOstream&) = delete;

    void write(const void* bytes, std::uint32_t n)
    {
        if (static_cast<std::size_t>(n) - 1 < capacity_ - used_)
        {
            std::memcpy(pBuffer_ + used_, bytes, n);
            used_ += n;
        }
        else
        {
            writeSlowly(bytes, n);
        }
    }

    PersistenceImplementationWrite& implementation();

    // Marks the target failed (an object that could not be written as it is).
    void markFailed();

    // The first item that could not be written; it and everything after it stay unwritten.
    void fail(const char* message);
    bool failed() const { return failed_; }
    const char* errorText() const { return errorText_.c_str(); }

    // Called by the write state as a top-level item opens and closes: the item's bytes reach
    // the target when it closes, unless the stream failed.
    void beginItem();
    void endItem();

    friend std::ostream& operator<<(std::ostream&, const PerOstream&);

private:
    void writeSlowly(const void* bytes, std::uint32_t n);

    struct Block
    {
        char* pBytes;
        std::size_t size;
    };

    std::ostream& target_;
    PersistenceImplementationWrite* pImpl_;
    // The item's bytes not yet handed to the target: the blocks before block_ are full, and
    // used_ bytes of block_ (at pBuffer_, capacity_ bytes) are taken. Outside an item the
    // capacity counts as 0, so that every write goes straight through.
    char* pBuffer_;
    std::size_t used_;
    std::size_t capacity_;
    std::vector<Block> blocks_;
    std::size_t block_;
    bool failed_;
    std::string errorText_;
};

// Writes what write puts on a persistence stream to the file at path. The bytes go to a
// temporary file beside it, which takes the file's place only when everything was written:
// a write that fails leaves no file behind (and an earlier file as it was). On failure the
// reason is put in *pError when given.
bool perWriteFile(const std::string& path, const std::function<void(PerOstream&)>& write,
                  std::string* pError = nullptr);
