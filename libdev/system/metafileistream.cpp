/*
 * Serves one archive entry as an istream. SysMetaFileIstream owns a SysMetaFileBuffer, whose
 * constructor finds the entry and decodes the first block; after that underflow() calls
 * fillBlock() whenever the get area runs out. Blocks have to be decoded in order, because the
 * chain value left by one starts the next. consumed_ counts stored bytes, so in text mode it can
 * run ahead of the characters handed out.
 */
#include "system/metafileistream.hpp"

#include "base/debugprint.hpp"

#include "system/impl/metafilebuffer.hpp"
#include "system/metafilechain.hpp"

#include <algorithm>
#include <ostream>

SysMetaFileBuffer::SysMetaFileBuffer(const SysPathName& archive, const SysPathName& entry, bool textMode)
    : reader_(archive, SysMetaFile::scrambleMode())
    , textMode_(textMode)
    , mode_(SysMetaFile::scrambleMode())
{
    // An empty get area together with size_ 0 makes a failed lookup read as the end of the stream.
    setg(getArea_, getArea_, getArea_);
    SysMetaFileReader::Entry found;
    if (!reader_.find(entry, &found))
        return;
    // Entry starts count from the end of the directory, not from the start of the file: with data
    // from 100, a start of 20 lies at byte 120.
    start_ = reader_.dataBegin() + found.start;
    size_ = found.size;
    chain_ = found.chainStart;
    fillBlock();
}

SysMetaFileBuffer::~SysMetaFileBuffer() = default;

bool SysMetaFileBuffer::fillBlock()
{
    if (consumed_ >= size_)
        return false;
    // An entry of 5,000 bytes comes as blocks of 2,048, 2,048 and 904.
    const std::uint32_t n = std::min(size_ - consumed_, kBlockSize);
    // Carriage returns are stored bytes that take part in the chain, so text is decoded whole in
    // staging_ and they are dropped only on the way to getArea_.
    char* pTarget = textMode_ ? staging_ : getArea_;
    if (!reader_.read(start_ + consumed_, pTarget, n))
    {
        // The archive changed under the stream: what is left reads as the end.
        consumed_ = size_;
        setg(getArea_, getArea_, getArea_);
        return false;
    }
    chain_ = sysMetaFileDecode(mode_, chain_, reinterpret_cast<std::uint8_t*>(pTarget), n);
    consumed_ += n;
    std::uint32_t kept = n;
    if (textMode_)
    {
        kept = 0;
        for (std::uint32_t i = 0; i < n; ++i)
            if (staging_[i] != '\r')
                getArea_[kept++] = staging_[i];
    }
    // kept may be 0 although the block was read; underflow() then asks for another one.
    setg(getArea_, getArea_, getArea_ + kept);
    return true;
}

SysMetaFileBuffer::int_type SysMetaFileBuffer::underflow()
{
    while (gptr() == egptr())
    {
        // A block that kept nothing (only carriage returns) is passed over.
        if (!fillBlock())
            return traits_type::eof();
    }
    return traits_type::to_int_type(*gptr());
}

SysMetaFileBuffer::pos_type SysMetaFileBuffer::seekoff(off_type, std::ios_base::seekdir direction,
                                                       std::ios_base::openmode)
{
    // The offset is ignored throughout. In text mode the size still counts the carriage returns
    // that reading drops, so it is an upper limit for the characters to come.
    if (direction == std::ios_base::beg)
        seekAnswer_ = 0;
    else if (direction == std::ios_base::end)
        seekAnswer_ = size_;
    return pos_type(seekAnswer_);
}

SysMetaFileBuffer::pos_type SysMetaFileBuffer::seekpos(pos_type, std::ios_base::openmode)
{
    seekAnswer_ = 0;
    return pos_type(seekAnswer_);
}

std::ostream& operator<<(std::ostream& out, const SysMetaFileBuffer& buffer)
{
    baseWriteDebugStart(out, "SysMetaFileBuffer", &buffer);
    out << buffer.reader_;
    out << "start_ " << buffer.start_ << " size_ " << buffer.size_ << " consumed_ " << buffer.consumed_
        << " textMode_ " << buffer.textMode_ << " mode_ " << buffer.mode_ << std::endl;
    baseWriteDebugEnd(out, "SysMetaFileBuffer", &buffer);
    return out;
}

// The base class is built before pBuffer_ exists, so it starts without a buffer. Any mode other
// than TEXT reads as binary.
SysMetaFileIstream::SysMetaFileIstream(const SysMetaFile& metaFile, const SysPathName& entry, int mode)
    : std::istream(nullptr)
    , pBuffer_(std::make_unique<SysMetaFileBuffer>(metaFile.pathname(), entry, mode == TEXT))
{
    // Setting the buffer also clears the bad state that the null buffer left behind; without this
    // call each read would fail.
    rdbuf(pBuffer_.get());
}

SysMetaFileIstream::~SysMetaFileIstream() = default;

std::ostream& operator<<(std::ostream& out, const SysMetaFileIstream& stream)
{
    baseWriteDebugStart(out, "SysMetaFileIstream", &stream);
    out << *stream.pBuffer_;
    baseWriteDebugEnd(out, "SysMetaFileIstream", &stream);
    return out;
}
