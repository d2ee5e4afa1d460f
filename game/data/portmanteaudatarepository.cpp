/*
 * Loads the portmanteau file into a map from lower-case name to entry and answers lookups by name.
 * The constructor does all the reading: it walks the file with one tokeniser, and readEntry passes
 * that tokeniser to VLPhysPortmanteauData::read for the block. Nothing is added or removed after
 * construction, so a pointer from data() stays good as long as the repository lives.
 */
#include "game/data/portmanteaudatarepository.hpp"

#include "base/debugprint.hpp"
#include "containers/stdallocator.hpp"
#include "game/data/portmanteaudata.hpp"
#include "system/datafile.hpp"
#include "system/metafile.hpp"
#include "utility/linetokeniser.hpp"
#include "game/data/textvalues.hpp"

#include <functional>
#include <map>
#include <memory>
#include <ostream>

class VLPhysPortmanteauDataRepositoryImpl
{
public:
    explicit VLPhysPortmanteauDataRepositoryImpl(const SysPathName& path);

    bool readEntry(UtlLineTokeniser& tokeniser);

    using Entries = std::map<string, std::unique_ptr<VLPhysPortmanteauData>, std::less<>,
                             CtlStdAllocator<std::pair<const string, std::unique_ptr<VLPhysPortmanteauData>>>>;
    Entries entries_;
};

VLPhysPortmanteauDataRepositoryImpl::VLPhysPortmanteauDataRepositoryImpl(const SysPathName& path)
{
    // Without a metafile, a missing file leaves the repository empty. With one, the file need not
    // exist on disk, so the test is skipped.
    if (!SysMetaFile::useMetaFile() && !path.existsAsFile())
        return;
    // Declared before the tokeniser, which reads from it, so that it is destroyed after it.
    const std::unique_ptr<std::istream> pStream = sysOpenDataFile(path);
    UtlLineTokeniser tokeniser(*pStream, path, UtlLineTokeniser::CONVERT_TO_LOWER_CASE);
    // Tokens are lower case, so "Portmanteau" in any case reads "portmanteau".
    for (; !tokeniser.finished(); tokeniser.parseNextLine())
        if (vlPhysLowerCased(tokeniser.tokens()[0]) != "portmanteau" || !readEntry(tokeniser))
            break;
}

// Expects the tokeniser on the entry's opening line and leaves it on the closing brace, from which
// the constructor's loop steps on. A name already held is refused before its block is read, so the
// first entry stands.
bool VLPhysPortmanteauDataRepositoryImpl::readEntry(UtlLineTokeniser& tokeniser)
{
    const UtlLineTokeniser::Tokens& tokens = tokeniser.tokens();
    if (tokens.size() < 2 || entries_.find(tokens[1]) != entries_.end())
        return false;
    // A copy, because reading the block moves the tokeniser past the line that holds the name.
    const string name = tokens[1];
    // Kept out of the map until the block has been read well; a faulty entry is freed on return.
    auto pData = std::make_unique<VLPhysPortmanteauData>();
    if (!pData->read(tokeniser))
        return false;
    entries_.emplace(name, std::move(pData));
    return true;
}

VLPhysPortmanteauDataRepository& VLPhysPortmanteauDataRepository::instance()
{
    static VLPhysPortmanteauDataRepository repository(SysPathName("data/portmanteau.dat"));
    return repository;
}

VLPhysPortmanteauDataRepository::VLPhysPortmanteauDataRepository(const SysPathName& path)
    : pImpl_(new VLPhysPortmanteauDataRepositoryImpl(path))
{
}

VLPhysPortmanteauDataRepository::~VLPhysPortmanteauDataRepository()
{
    delete pImpl_;
}

bool VLPhysPortmanteauDataRepository::contains(std::string_view name) const
{
    return data(name) != nullptr;
}

const VLPhysPortmanteauData* VLPhysPortmanteauDataRepository::data(std::string_view name) const
{
    // The keys came through a lower-casing tokeniser, so the name asked for must be lowered to
    // match them.
    const auto found = pImpl_->entries_.find(vlPhysLowerCased(name));
    return found != pImpl_->entries_.end() ? found->second.get() : nullptr;
}

std::size_t VLPhysPortmanteauDataRepository::size() const
{
    return pImpl_->entries_.size();
}

std::ostream& operator<<(std::ostream& out, const VLPhysPortmanteauDataRepository& repository)
{
    baseWriteDebugStart(out, "VLPhysPortmanteauDataRepository", &repository);
    for (const auto& [name, pData] : repository.pImpl_->entries_)
        out << name << std::endl << *pData;
    baseWriteDebugEnd(out, "VLPhysPortmanteauDataRepository", &repository);
    return out;
}
