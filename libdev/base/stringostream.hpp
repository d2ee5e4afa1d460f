#pragma once
// StringOStream: an output stream that collects text in a growable memory buffer, the usual way
// to compose a message before handing it on as a string.

#include "containers/string.hpp"

#include <cstddef>
#include <ostream>
#include <streambuf>

class StringOStreamBuf : public std::streambuf
{
public:
    StringOStreamBuf();
    ~StringOStreamBuf() override;
    StringOStreamBuf(const StringOStreamBuf&) = delete;
    StringOStreamBuf& operator=(const StringOStreamBuf&) = delete;

    virtual void clear();
    virtual std::size_t length() const;
    virtual const char* data() const;
    virtual void writeContents(std::ostream& out) const;

    std::size_t capacity() const { return capacity_; }

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* pText, std::streamsize count) override;

private:
    // Room for count more bytes: the capacity grows by count plus 1,000.
    void makeRoom(std::size_t count);

    char* pBuffer_;
    std::size_t capacity_;
    std::size_t readOffset_ = 0;
};

class StringOStream : public std::ostream
{
public:
    StringOStream();
    ~StringOStream() override;

    // The text written so far.
    string str() const;
    // Empties the buffer; the capacity stays.
    void clear();

    StringOStreamBuf& buffer() { return buffer_; }

private:
    StringOStreamBuf buffer_;
};
