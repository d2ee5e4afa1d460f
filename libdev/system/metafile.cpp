/*
 * Holds the archive settings for the whole process in one MetaFileState, reached through state(),
 * and gives a SysMetaFile a copy of the archive name as it stood when the object was built.
 * useMetaFile() consults the registry once and then answers from the stored flag. The scramble
 * mode is not copied, so hasEntry() uses the one in force when it is called.
 */
#include "system/metafile.hpp"

#include "base/debugprint.hpp"

#include "system/impl/metafilereader.hpp"
#include "system/registry.hpp"

#include <ostream>

namespace
{
struct MetaFileState
{
    SysPathName name;
    bool use = true;
    bool registryRead = false;
    int scrambleMode = 0;
};

MetaFileState& state()
{
    static MetaFileState metaFileState;
    return metaFileState;
}
} // namespace

SysMetaFile::SysMetaFile()
    : pathname_(state().name)
{
}

const SysPathName& SysMetaFile::pathname() const
{
    return pathname_;
}

bool SysMetaFile::hasEntry(const SysPathName& entry) const
{
    // A temporary reader opens the archive for this one question. An archive that cannot be opened
    // is reported and lists nothing, so the answer is then false.
    return SysMetaFileReader(pathname_, scrambleMode()).contains(entry);
}

bool SysMetaFile::useMetaFile()
{
    MetaFileState& s = state();
    if (!s.registryRead)
    {
        // Set before the query, so the registry is asked once whatever it answers.
        s.registryRead = true;
        string value = SysRegistry::instance().queryStringValue("Metafile", "use metafile", SysRegistry::CURRENT_USER);
        for (char& c : value)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        // Any other text, an empty value included, leaves the switch on.
        if (value == "no" || value == "off" || value == "false" || value == "0")
            s.use = false;
    }
    return s.use;
}

void SysMetaFile::setUseMetaFile(bool use)
{
    useMetaFile();
    state().use = use;
}

void SysMetaFile::setMetaFileName(const SysPathName& path)
{
    state().name = path;
}

const SysPathName& SysMetaFile::metaFileName()
{
    return state().name;
}

void SysMetaFile::setScrambleMode(int mode)
{
    state().scrambleMode = mode;
}

int SysMetaFile::scrambleMode()
{
    return state().scrambleMode;
}

std::ostream& operator<<(std::ostream& out, const SysMetaFile& metaFile)
{
    baseWriteDebugStart(out, "SysMetaFile", &metaFile);
    out << "pathname_ " << metaFile.pathname_ << std::endl;
    out << "use " << state().use << " scramble mode " << state().scrambleMode << std::endl;
    baseWriteDebugEnd(out, "SysMetaFile", &metaFile);
    return out;
}
