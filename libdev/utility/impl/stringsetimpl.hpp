#pragma once
// The texts of a string set, ordered by text; each is owned by the set.

#include "containers/stdallocator.hpp"
#include "containers/string.hpp"

#include <iosfwd>
#include <set>
#include <string_view>

class UtlStringSetImpl
{
public:
    struct ByText
    {
        using is_transparent = void;
        bool operator()(const string* a, const string* b) const { return a->view() < b->view(); }
        bool operator()(const string* a, std::string_view b) const { return a->view() < b; }
        bool operator()(std::string_view a, const string* b) const { return a < b->view(); }
    };
    using Texts = std::set<const string*, ByText, CtlStdAllocator<const string*>>;

    virtual ~UtlStringSetImpl();

    Texts texts_;

    friend std::ostream& operator<<(std::ostream&, const UtlStringSetImpl&);
};
