#pragma once
// A handle of a pooled string: one pointer to a text that a UtlStringSet owns. Handles from
// one set compare equal exactly when their texts are equal, so comparing them compares
// addresses. A default handle refers to the program's one shared empty string.

#include "containers/string.hpp"

#include <iosfwd>

class UtlPooledString
{
public:
    UtlPooledString();

    const string& text() const { return *pText_; }
    operator const string&() const { return *pText_; }
    const string* address() const { return pText_; }

    friend bool operator==(const UtlPooledString& a, const UtlPooledString& b) { return a.pText_ == b.pText_; }
    friend bool operator<(const UtlPooledString& a, const UtlPooledString& b) { return a.pText_ < b.pText_; }

    // The shared empty string, built on first use.
    static const string& sharedEmptyString();

    friend std::ostream& operator<<(std::ostream&, const UtlPooledString&);

private:
    friend class UtlStringSet;
    explicit UtlPooledString(const string* pText) : pText_(pText) {}

    const string* pText_;
};
