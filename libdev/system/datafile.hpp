#pragma once
// Opens a data file the way every data reader does: from the packed archive when
// SysMetaFile::useMetaFile is on, else from disk (whatever the case of the path's letters).
// Text mode reads lines ending in LF: the archive drops every carriage return, a disk file
// reads CR LF as LF (as Windows' text mode does). A file that cannot be opened gives a stream
// that is not good (disk) or reads as empty (archive, with a message).

#include "system/pathname.hpp"

#include <istream>
#include <memory>

std::unique_ptr<std::istream> sysOpenDataFile(const SysPathName& path, bool textMode = true);
// The same, always from disk.
std::unique_ptr<std::istream> sysOpenDiskFile(const SysPathName& path, bool textMode = true);
