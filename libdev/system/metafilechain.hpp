#pragma once
// The byte chain of the packed archive: how stored bytes and plain bytes relate.
//
// Every stored byte depends on its plain byte and on a one-byte chain value that runs on from
// byte to byte; a run of bytes starts from a chain value kept in the archive and hands back
// the value to continue with. Mode 0 stores bytes plainly (the chain value passes through);
// modes 1 and 2 scramble. The archive reader and the packing tool both use these functions.

#include <cstddef>
#include <cstdint>

// Plain from stored, in place; returns the chain value to continue with.
std::uint8_t sysMetaFileDecode(int mode, std::uint8_t chain, std::uint8_t* pBytes, std::size_t n);
// Stored from plain, in place; returns the chain value to continue with.
std::uint8_t sysMetaFileEncode(int mode, std::uint8_t chain, std::uint8_t* pBytes, std::size_t n);
