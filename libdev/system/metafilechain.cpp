/*
 * Scrambles and unscrambles bytes in place. Both directions feed the plain byte to nextChain, so
 * they pass through the same chain values, and one undoes the other when mode and start value
 * agree. Data may be cut into runs anywhere, provided each run starts from the value the previous
 * one returned.
 */
#include "system/metafilechain.hpp"

namespace
{
std::uint8_t rotateLeft(std::uint8_t value, int bits)
{
    // The shift works on an int, and the cast drops the bits above the eighth: 0x81 rotated by 3
    // gives 0x0c.
    return static_cast<std::uint8_t>((value << bits) | (value >> (8 - bits)));
}

std::uint8_t rotateRight(std::uint8_t value, int bits)
{
    return static_cast<std::uint8_t>((value >> bits) | (value << (8 - bits)));
}

// Both scrambling modes advance the chain from the plain byte, so that a wrong start value
// garbles everything after it.
std::uint8_t nextChain(int mode, std::uint8_t chain, std::uint8_t plain)
{
    if (mode == 1)
        return static_cast<std::uint8_t>(chain * 5u + plain + 0x3bu);
    return static_cast<std::uint8_t>(rotateLeft(chain, 3) ^ static_cast<std::uint8_t>(plain + 0xa7u));
}
} // namespace

std::uint8_t sysMetaFileDecode(int mode, std::uint8_t chain, std::uint8_t* pBytes, std::size_t n)
{
    if (mode != 1 && mode != 2)
        return chain;
    for (std::size_t i = 0; i < n; ++i)
    {
        const std::uint8_t stored = pBytes[i];
        // Mode 2 undoes the encoder's steps in reverse order. With chain 0x10, plain 0x41 is
        // stored as 0x51 rotated left to 0x8a; here 0x8a rotates back to 0x51, and taking off 0x10
        // gives 0x41.
        const std::uint8_t plain =
            mode == 1 ? static_cast<std::uint8_t>(stored ^ chain) : static_cast<std::uint8_t>(rotateRight(stored, 3) - chain);
        pBytes[i] = plain;
        chain = nextChain(mode, chain, plain);
    }
    return chain;
}

std::uint8_t sysMetaFileEncode(int mode, std::uint8_t chain, std::uint8_t* pBytes, std::size_t n)
{
    if (mode != 1 && mode != 2)
        return chain;
    for (std::size_t i = 0; i < n; ++i)
    {
        // Kept aside because the next step overwrites pBytes[i], while the chain still needs the
        // plain byte.
        const std::uint8_t plain = pBytes[i];
        pBytes[i] = mode == 1 ? static_cast<std::uint8_t>(plain ^ chain)
                              : rotateLeft(static_cast<std::uint8_t>(plain + chain), 3);
        chain = nextChain(mode, chain, plain);
    }
    return chain;
}
