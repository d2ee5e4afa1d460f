#pragma once
// NetICompoundMessage: small messages gathered into one packet of at most its capacity (2,048 bytes).
// Wire form, little-endian: FF 01, u8 count, u8 reserved, u32 total length (these 8 bytes
// included), then per entry a u16 length and the bytes. At most 255 entries, as the count is a byte.
// Built from received bytes, it is valid only when count, total length and entry lengths add up to
// exactly the bytes received.

#include <cstdint>
#include <iosfwd>
#include <vector>

class NetICompoundMessage
{
public:
    static constexpr std::uint32_t headerSize = 8;
    static constexpr std::uint32_t maximumEntries = 255;

    explicit NetICompoundMessage(std::uint32_t capacity);
    NetICompoundMessage(const std::uint8_t* pBytes, std::uint32_t length); // a received compound

    // False when the entry would pass the capacity or the count is full.
    bool append(const std::uint8_t* pBytes, std::uint32_t length);
    void reset();
    std::uint32_t capacity() const { return capacity_; }
    std::uint32_t totalLength() const { return total_; }
    std::uint32_t count() const { return count_; }
    bool isValid() const { return valid_; }
    const std::uint8_t* bytes(); // the wire form, totalLength() long
    const std::uint8_t* entry(std::uint32_t i) const;
    std::uint32_t entryLength(std::uint32_t i) const;

    friend std::ostream& operator<<(std::ostream& out, const NetICompoundMessage& message);

private:
    std::uint32_t capacity_ = 0;
    std::uint32_t count_ = 0;
    std::uint32_t total_ = headerSize;
    bool valid_ = true;
    std::vector<std::uint8_t> buffer_;
    std::vector<std::uint32_t> offsets_; // of each entry's bytes
};
