#pragma once
// The packed data archive ("VL2.met"): the process-wide switch, name and scramble mode, and the
// handle a reader constructs before it opens an entry (SysMetaFileIstream).
//
// The switch is on at program start; its first query reads "Metafile"/"use metafile" of the
// current user, and "no", "off", "false" or "0" (any case) switch the archive off.

#include "system/pathname.hpp"

#include <iosfwd>

class SysMetaFile
{
public:
    // Takes a copy of the process-wide archive name.
    SysMetaFile();

    const SysPathName& pathname() const;
    // Whether the archive lists the entry, asked without the report that opening a missing entry
    // gives (a reader whose file may be absent asks first).
    bool hasEntry(const SysPathName& entry) const;

    static bool useMetaFile();
    // Reads the registry value first, so that it cannot undo the setting later.
    static void setUseMetaFile(bool use);
    static void setMetaFileName(const SysPathName& path);
    static const SysPathName& metaFileName();
    static void setScrambleMode(int mode);
    static int scrambleMode();

    friend std::ostream& operator<<(std::ostream& out, const SysMetaFile& metaFile);

private:
    SysPathName pathname_;
};
