/*
 * Reads the "#define" lines of a string header into a map ordered by upper-cased name and answers
 * look-ups from it. The constructor does all the reading; afterwards the table does not change.
 * Look-ups upper-case their argument just as the reader upper-cases the names, and both sides must
 * keep doing so for a name to be found.
 */
#include "game/data/stringidtable.hpp"

#include "base/debugprint.hpp"
#include "containers/stdallocator.hpp"
#include "game/data/textvalues.hpp"
#include "system/datafile.hpp"
#include "utility/linetokeniser.hpp"

#include <functional>
#include <map>
#include <ostream>

class VLPhysStringIdTableImpl
{
public:
    explicit VLPhysStringIdTableImpl(const SysPathName& path);

    using Ids = std::map<string, std::int32_t, std::less<>, CtlStdAllocator<std::pair<const string, std::int32_t>>>;
    Ids ids_;
};

namespace
{
bool hasIdsPrefix(const string& upperName)
{
    // Expects an upper-cased name. The size test demands a suffix: "IDS_" alone has four
    // characters and is refused, "IDS_A" passes.
    return upperName.size() > 4 && upperName.view().substr(0, 4) == "IDS_";
}
} // namespace

VLPhysStringIdTableImpl::VLPhysStringIdTableImpl(const SysPathName& path)
{
    const std::unique_ptr<std::istream> pStream = sysOpenDataFile(path);
    UtlLineTokeniser tokeniser(*pStream, path, UtlLineTokeniser::CONVERT_TO_LOWER_CASE);
    for (; !tokeniser.finished(); tokeniser.parseNextLine())
    {
        const UtlLineTokeniser::Tokens& tokens = tokeniser.tokens();
        // Tested before the item count, so that a line holding nothing but the brace still ends
        // the reading.
        if (tokens[0] == "}")
            break;
        if (tokens.size() != 3 || tokens[0] != "#define")
            continue;
        // The tokeniser has lowered the whole line, which lets "#DEFINE" match above; the name is
        // raised here to the form the look-ups use.
        const string name = vlPhysUpperCased(tokens[1]);
        if (hasIdsPrefix(name))
            ids_.emplace(name, vlPhysLeadingInt(tokens[2]));
    }
}

VLPhysStringIdTable& VLPhysStringIdTable::instance()
{
    static VLPhysStringIdTable table(SysPathName("data/strings.dat"));
    return table;
}

VLPhysStringIdTable::VLPhysStringIdTable(const SysPathName& path) : pImpl_(new VLPhysStringIdTableImpl(path)) {}

VLPhysStringIdTable::~VLPhysStringIdTable()
{
    delete pImpl_;
}

bool VLPhysStringIdTable::contains(std::string_view name) const
{
    return pImpl_->ids_.find(vlPhysUpperCased(name)) != pImpl_->ids_.end();
}

std::int32_t VLPhysStringIdTable::id(std::string_view name) const
{
    const auto found = pImpl_->ids_.find(vlPhysUpperCased(name));
    // A name defined as -1 gives the same answer as an undefined one; contains tells the two
    // apart.
    return found != pImpl_->ids_.end() ? found->second : undefinedId;
}

std::size_t VLPhysStringIdTable::size() const
{
    return pImpl_->ids_.size();
}

std::ostream& operator<<(std::ostream& out, const VLPhysStringIdTable& table)
{
    baseWriteDebugStart(out, "VLPhysStringIdTable", &table);
    out << "pImpl_ ";
    baseWriteAddress(out, table.pImpl_);
    out << std::endl;
    baseWriteDebugStart(out, "VLPhysStringIdTableImpl", table.pImpl_);
    for (const auto& [name, id] : table.pImpl_->ids_)
        out << name << " " << id << std::endl;
    baseWriteDebugEnd(out, "VLPhysStringIdTableImpl", table.pImpl_);
    baseWriteDebugEnd(out, "VLPhysStringIdTable", &table);
    return out;
}
