#pragma once
// The stream buffer over one archive entry: 2,048-byte blocks, carriage returns dropped in text
// mode, the chain value carried from block to block.

#include "system/impl/metafilereader.hpp"

#include <cstdint>
#include <iosfwd>
#include <streambuf>

class SysMetaFileBuffer : public std::streambuf
{
public:
    static constexpr std::uint32_t kBlockSize = 2048;

    SysMetaFileBuffer(const SysPathName& archive, const SysPathName& entry, bool textMode);
    ~SysMetaFileBuffer() override;

    std::uint32_t size() const { return size_; }

    friend std::ostream& operator<<(std::ostream& out, const SysMetaFileBuffer& buffer);

protected:
    int_type underflow() override;
    pos_type seekoff(off_type offset, std::ios_base::seekdir direction, std::ios_base::openmode which) override;
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override;

private:
    // Reads the next block; false when none is left or it cannot be read.
    bool fillBlock();

    SysMetaFileReader reader_;
    std::uint64_t start_ = 0;
    std::uint32_t size_ = 0;
    std::uint32_t consumed_ = 0;
    char getArea_[kBlockSize];
    bool textMode_;
    char staging_[kBlockSize];
    std::uint8_t chain_ = 0;
    int mode_;
    std::streamoff seekAnswer_ = 0;
};
