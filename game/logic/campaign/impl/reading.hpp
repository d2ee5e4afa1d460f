#pragma once
// What the readers of the campaign map's blocks share: nested-block handlers for a
// VLPhysBlockParser, the header check of a named block, messages through the tokeniser parser's
// error report, and variable pointers read back from a saved campaign.

#include "containers/string.hpp"
#include "persistence/impl/elements.hpp"
#include "persistence/persistence.hpp"
#include "utility/parser.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <string_view>
#include <utility>

class SimMetaVariable;
class UtlLineTokeniser;

// Calls the function with the tokeniser on each line of its keyword.
template <class Read>
class VLLogBlockHandler : public UtilityParserHandler
{
public:
    explicit VLLogBlockHandler(Read read) : read_(std::move(read)) {}
    bool parse(UtlLineTokeniser& tokeniser) override
    {
        read_(tokeniser);
        return true;
    }

private:
    Read read_;
};

// The keyword and the block's name, exactly; otherwise the item-count error is reported.
bool vlLogCheckNamedHeader(const UtlLineTokeniser& tokeniser);
void vlLogReportBlockError(const UtlLineTokeniser& tokeniser, std::string_view text);

// A pointer to a variable that the item read already (its holder is written first): one that
// brings an object of its own, or none, fails the stream and gives null.
SimMetaVariable* vlLogReadVariableReference(PerIstream& in);

// The children of a campaign map object in name order: the count (raw), then each through a
// pointer.
template <class Child>
using VLLogChildren = std::map<string, std::unique_ptr<Child>>;

template <class Child>
void vlLogWriteChildren(PerOstream& out, const VLLogChildren<Child>& children)
{
    perWriteCount(out, static_cast<std::uint32_t>(children.size()));
    for (const auto& entry : children)
        out << static_cast<const Child*>(entry.second.get());
}

// Each child is put under its own name; a second one of a name is deleted. A count beyond the
// bytes left, or a missing child, fails the stream; a failed read keeps no child.
template <class Child>
void vlLogReadChildren(PerIstream& in, VLLogChildren<Child>& children, const char* what)
{
    children.clear();
    const std::uint32_t count =
        Persistence::instance().readCount(in, perimpl::minimumElementBytes<Child*>(), perimpl::MAX_ELEMENTS, what);
    for (std::uint32_t i = 0; i < count && !in.failed(); ++i)
    {
        Child* pChild = nullptr;
        perReadOwnedPointer(in, pChild);
        std::unique_ptr<Child> child(pChild);
        if (!in.failed() && !child)
            in.fail(string("a campaign map child is missing: ") + what);
        if (!in.failed())
        {
            const string name = child->name();
            children.try_emplace(name, std::move(child));
        }
    }
    if (in.failed())
        children.clear();
}
