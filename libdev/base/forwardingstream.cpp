/*
 * Routes text put into the stream through the internal Buffer to the virtual write(), from which a
 * subclass may pass it on with writeToTarget().
 */
#include "base/forwardingstream.hpp"

BaseForwardingStream::BaseForwardingStream(std::ostream* pTarget)
    : std::ostream(nullptr), buffer_(this), pTarget_(pTarget)
{
    // Set here because buffer_ does not exist yet when the std::ostream base is built; this also
    // clears the bad state left by the null buffer.
    rdbuf(&buffer_);
}

BaseForwardingStream::~BaseForwardingStream() = default;

void BaseForwardingStream::writeToTarget(const char* pText, std::size_t length)
{
    if (pTarget_)
        pTarget_->write(pText, static_cast<std::streamsize>(length));
}

BaseForwardingStream::Buffer::int_type BaseForwardingStream::Buffer::overflow(int_type c)
{
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    const char character = traits_type::to_char_type(c);
    pOwner_->write(&character, 1);
    return c;
}

std::streamsize BaseForwardingStream::Buffer::xsputn(const char* pText, std::streamsize count)
{
    if (count > 0)
        pOwner_->write(pText, static_cast<std::size_t>(count));
    return count;
}
