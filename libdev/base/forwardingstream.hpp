#pragma once
// BaseForwardingStream: an output stream that hands every piece of text to write(); subclasses
// decide where the text goes. The stream is unbuffered: a single-character put is one write.

#include <cstddef>
#include <ostream>
#include <streambuf>

class BaseForwardingStream : public std::ostream
{
public:
    explicit BaseForwardingStream(std::ostream* pTarget = nullptr);
    ~BaseForwardingStream() override;

    void setTarget(std::ostream* pTarget) { pTarget_ = pTarget; }
    std::ostream* target() const { return pTarget_; }
    void writeToTarget(const char* pText, std::size_t length);

    virtual void write(const char* pText, std::size_t length) = 0;

private:
    class Buffer : public std::streambuf
    {
    public:
        explicit Buffer(BaseForwardingStream* pOwner) : pOwner_(pOwner) {}

    protected:
        int_type overflow(int_type c) override;
        std::streamsize xsputn(const char* pText, std::streamsize count) override;

    private:
        BaseForwardingStream* pOwner_;
    };

    Buffer buffer_;
    std::ostream* pTarget_;
};
