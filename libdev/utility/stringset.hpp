#pragma once
// A pool of strings: each distinct text is stored once and handed out as a UtlPooledString.
// The empty text is never stored: it is the shared empty string. Handles must not be used once
// their set is destroyed.

#include "persistence/persistence.hpp"
#include "utility/pooledstring.hpp"

#include <iosfwd>
#include <string_view>

class UtlStringSetImpl;

class UtlStringSet
{
public:
    UtlStringSet();
    ~UtlStringSet();

    UtlStringSet(const UtlStringSet&) = delete;
    UtlStringSet& operator=(const UtlStringSet&) = delete;

    // The pooled string of the text, made when there is none yet.
    UtlPooledString insert(std::string_view text);
    UtlPooledString emptyString() const { return emptyString_; }
    // Sets the handle and answers true when the text is pooled (the empty text always is).
    bool find(std::string_view text, UtlPooledString& handle) const;
    // Number of texts held.
    std::size_t size() const;

    // The text unframed, in raw mode: its length as a raw 4-byte number, then its characters.
    // Reading pools the text again in this set.
    static void writePooledString(PerOstream& out, const UtlPooledString& handle);
    void readPooledString(PerIstream& in, UtlPooledString& handle);

    friend std::ostream& operator<<(std::ostream&, const UtlStringSet&);

private:
    UtlStringSetImpl* pImpl_;
    UtlPooledString emptyString_;
};

// Inline, so that the utility library itself needs no persistence; callers link it.
inline void UtlStringSet::writePooledString(PerOstream& out, const UtlPooledString& handle)
{
    Persistence& persistence = Persistence::instance();
    persistence.setRawMode(out, true);
    perWriteRaw(out, handle.text());
    persistence.setRawMode(out, false);
}

inline void UtlStringSet::readPooledString(PerIstream& in, UtlPooledString& handle)
{
    Persistence& persistence = Persistence::instance();
    persistence.setRawMode(in, true);
    string text;
    perReadRaw(in, text);
    persistence.setRawMode(in, false);
    handle = insert(text);
}
