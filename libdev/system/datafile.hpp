#pragma once
// Opens a data file the way every data reader does: from the packed archive when
// SysMetaFile::useMetaFile is on, else from disk (whatever the case of the path's letters).
// Text mode reads lines ending in LF: the archive drops every carriage return, a disk file
// reads CR LF as LF (as Windows' text mode does). A disk file is read whole into the stream's
// buffer at open. A path that names no readable file (none, a folder, a read error) gives a
// stream that has failed (disk) or reads as empty (archive, with a message).

#include "system/pathname.hpp"

#include <istream>
#include <memory>

std::unique_ptr<std::istream> sysOpenDataFile(const SysPathName& path, bool textMode = true);
// The same, always from disk.
std::unique_ptr<std::istream> sysOpenDiskFile(const SysPathName& path, bool textMode = true);
