/*
 * Turns names into small numbers and back through one process-wide pool. A name is first pooled,
 * so that equal names share one address; that address finds the number, and the number indexes the
 * list of texts.
 */
#include "game/data/key.hpp"

#include "containers/stdallocator.hpp"
#include "containers/vector.hpp"
#include "utility/stringset.hpp"

#include <functional>
#include <map>
#include <ostream>

namespace
{
// The pool of names and the dense numbers of their pooled copies.
class VLPhysKeyPool
{
public:
    static VLPhysKeyPool& instance()
    {
        static VLPhysKeyPool pool;
        return pool;
    }

    std::uint32_t key(std::string_view name)
    {
        const UtlPooledString pooled = names_.insert(name);
        const auto found = numbers_.find(pooled.address());
        if (found != numbers_.end())
            return found->second;
        // The next number is the list's size before the append, which keeps texts_[number] the
        // name of that number. The two insertions below must stay paired.
        const auto number = static_cast<std::uint32_t>(texts_.size());
        numbers_.emplace(pooled.address(), number);
        texts_.push_back(pooled.address());
        return number;
    }

    const string& name(std::uint32_t number) const
    {
        // A number that was never handed out reads as the empty name.
        return number < texts_.size() ? *texts_[number] : UtlPooledString::sharedEmptyString();
    }

private:
    VLPhysKeyPool()
    {
        // Key 0 is the pool's shared empty name.
        const UtlPooledString empty = names_.emptyString();
        // Entered before any other name can be, so the first non-empty name gets 1.
        numbers_.emplace(empty.address(), 0);
        texts_.push_back(empty.address());
    }

    UtlStringSet names_;
    std::map<const string*, std::uint32_t, std::less<>, CtlStdAllocator<std::pair<const string* const, std::uint32_t>>>
        numbers_;
    ctl_vector<const string*> texts_;
};
} // namespace

const string& VLPhysKey::name() const
{
    return VLPhysKeyPool::instance().name(value_);
}

std::ostream& operator<<(std::ostream& out, VLPhysKey key)
{
    return out << key.name();
}

VLPhysKey vlPhysKey(std::string_view name)
{
    return VLPhysKey(VLPhysKeyPool::instance().key(name));
}
