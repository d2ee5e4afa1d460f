/*
 * Loads the profiles of a data file into a list that the store owns, then answers lookups by name
 * and random picks from it. The constructor does all the reading: it walks the top-level lines and
 * hands the tokeniser to VLPhysAIProfile::read at each "profile" line. That call leaves the
 * tokeniser on the block's "}", so the loop's own step moves on to the line after the block.
 */
#include "game/data/aiprofilestore.hpp"

#include "base/debugprint.hpp"
#include "game/data/aiprofile.hpp"
#include "maths/basicrandom.hpp"
#include "system/datafile.hpp"
#include "utility/linetokeniser.hpp"
#include "utility/textutilities.hpp"

#include <ostream>

VLPhysAIProfileStore& VLPhysAIProfileStore::instance()
{
    static VLPhysAIProfileStore store(SysPathName("data/AIProfiles.dat"));
    return store;
}

VLPhysAIProfileStore::VLPhysAIProfileStore(const SysPathName& path)
{
    profiles_.setPendingReserve(40);
    utlReportInformation("Parsing AI profiles data file.");
    const std::unique_ptr<std::istream> pStream = sysOpenDataFile(path);
    UtlLineTokeniser tokeniser(*pStream, path, UtlLineTokeniser::CONVERT_TO_LOWER_CASE);
    tokeniser.addSpecialToken("<");
    tokeniser.addSpecialToken(">");
    // The first line was split when the tokeniser opened: split it again with the operators.
    if (!tokeniser.finished())
    {
        tokeniser.repeatCurrentLine();
        tokeniser.parseNextLine();
    }
    for (; !tokeniser.finished(); tokeniser.parseNextLine())
    {
        if (tokeniser.tokens()[0] != "profile")
            continue;
        auto* pProfile = new VLPhysAIProfile;
        profiles_.push_back(pProfile);
        pProfile->read(tokeniser);
    }
}

VLPhysAIProfileStore::~VLPhysAIProfileStore()
{
    for (VLPhysAIProfile* pProfile : profiles_)
        delete pProfile;
}

bool VLPhysAIProfileStore::contains(std::string_view name) const
{
    return profile(name) != nullptr;
}

const VLPhysAIProfile* VLPhysAIProfileStore::profile(std::string_view name) const
{
    for (const VLPhysAIProfile* pProfile : profiles_)
        if (pProfile->name() == name)
            return pProfile;
    return nullptr;
}

string VLPhysAIProfileStore::randomQuickbattleProfileName() const
{
    // Static, so that successive picks continue one random sequence instead of each starting a new
    // generator.
    static MexBasicRandom random;
    ctl_vector<const VLPhysAIProfile*> candidates;
    for (const VLPhysAIProfile* pProfile : profiles_)
        if (pProfile->isQuickbattle())
            candidates.push_back(pProfile);
    // Has to come before the pick, since index 0 would already lie outside an empty list.
    if (candidates.empty())
        return string();
    const auto n = static_cast<int>(candidates.size());
    // Scales the draw to an index: with 3 candidates, a draw at half the range gives 1.5, cut to
    // 1. The index stays below n as long as draws stay below range().
    const int index = n * random.next() / MexBasicRandom::range();
    return candidates[static_cast<std::size_t>(index)]->name();
}

std::ostream& operator<<(std::ostream& out, const VLPhysAIProfileStore& store)
{
    baseWriteDebugStart(out, "VLPhysAIProfileStore", &store);
    for (const VLPhysAIProfile* pProfile : store.profiles_)
        out << *pProfile;
    baseWriteDebugEnd(out, "VLPhysAIProfileStore", &store);
    return out;
}
