#pragma once
// Text with numbered argument markers replaced by argument strings; the base of the localised
// strings. A marker is the byte 27, a digit from 1 to 9, any further digits and the byte 27
// again; it selects argument k (the first is 1). A marker whose number exceeds the arguments
// is removed. Markers inside an inserted argument are replaced as well, up to a bound: after
// MAX_REPLACEMENTS insertions, or once the text exceeds MAX_LENGTH, markers are removed
// without inserting anything, so that an argument that leads back to its own marker ends.

#include "containers/string.hpp"
#include "containers/vector.hpp"

#include <cstddef>
#include <iosfwd>
#include <string_view>

class UtlMappedString
{
public:
    static constexpr std::size_t MAX_REPLACEMENTS = 256;
    static constexpr std::size_t MAX_LENGTH = 65536;

    explicit UtlMappedString(std::string_view text);
    UtlMappedString(std::string_view text, const string& argument);
    UtlMappedString(std::string_view text, const ctl_vector<string>& arguments);
    virtual ~UtlMappedString() = 0;

    UtlMappedString(const UtlMappedString&) = delete;
    UtlMappedString& operator=(const UtlMappedString&) = delete;

    const string& text() const { return *pImpl_; }

    friend std::ostream& operator<<(std::ostream&, const UtlMappedString&);

private:
    void substitute(const ctl_vector<string>& arguments);

    string* pImpl_;
};

string utlIntToString(int value);
string utlLongToString(long value);
string utlUnsignedLongToString(unsigned long value);
// Through the format "%lf": six decimals.
string utlFloatToString(float value);
string utlDoubleToString(double value);
