/*
 * Pools texts so that equal ones share one address, which lets handles compare by pointer.
 * Inserting stores a heap copy in the ordered container of the implementation object, which owns
 * it; finding only looks. Both answer the empty text before touching that container, so it never
 * counts towards the size.
 */
#include "utility/stringset.hpp"

#include "utility/impl/stringsetimpl.hpp"

#include <cstdint>
#include <cstdio>
#include "containers/impl/elements.hpp"

#include <ostream>

UtlPooledString::UtlPooledString() : pText_(&sharedEmptyString())
{
}

const string& UtlPooledString::sharedEmptyString()
{
    // Local to the function, so the first caller builds it, even a default handle made during
    // another file's static initialisation.
    static const string empty;
    return empty;
}

std::ostream& operator<<(std::ostream& o, const UtlPooledString& handle)
{
    return o << handle.text();
}

UtlStringSetImpl::~UtlStringSetImpl()
{
    // The container holds plain pointers made by `insert`, so their texts are deleted here.
    for (const string* pText : texts_)
        delete pText;
}

std::ostream& operator<<(std::ostream& o, const UtlStringSetImpl& impl)
{
    ctl_impl::printFrame(o, "UtlStringSetImpl", &impl, "start");
    ctl_impl::printFrame(o, "UtlStringSetImpl", &impl, "end");
    return o;
}

UtlStringSet::UtlStringSet() : pImpl_(new UtlStringSetImpl)
{
}

UtlStringSet::~UtlStringSet()
{
    delete pImpl_;
}

UtlPooledString UtlStringSet::insert(std::string_view text)
{
    if (text.empty())
        return emptyString_;
    auto it = pImpl_->texts_.lower_bound(text);
    // `lower_bound` gives either the text itself or the place where it belongs, which then serves
    // as the insertion hint.
    if (it != pImpl_->texts_.end() && (*it)->view() == text)
        return UtlPooledString(*it);
    const string* pText = new string(text);
    pImpl_->texts_.insert(it, pText);
    return UtlPooledString(pText);
}

bool UtlStringSet::find(std::string_view text, UtlPooledString& handle) const
{
    if (text.empty())
    {
        handle = emptyString_;
        return true;
    }
    const auto it = pImpl_->texts_.find(text);
    // On a miss the caller's handle keeps its value.
    if (it == pImpl_->texts_.end())
        return false;
    handle = UtlPooledString(*it);
    return true;
}

std::size_t UtlStringSet::size() const
{
    return pImpl_->texts_.size();
}

std::ostream& operator<<(std::ostream& o, const UtlStringSet& set)
{
    ctl_impl::printFrame(o, "UtlStringSet", &set, "start");
    ctl_impl::printFrame(o, "UtlStringSet", &set, "end");
    return o;
}
