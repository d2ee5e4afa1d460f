#pragma once
// VLLogRacePair: the names of two races or characters, first and second; the disposition stored
// under a pair is that of first toward second. Pairs order by first, then second. Saved under
// "VLLogRacePair": the two names, each as a string.

#include "containers/string.hpp"
#include "persistence/persistence.hpp"

#include <iosfwd>

class VLLogRacePair
{
public:
    VLLogRacePair(const string& first, const string& second) : first_(first), second_(second) {}
    explicit VLLogRacePair(PerConstructor) {}

    const string& first() const { return first_; }
    const string& second() const { return second_; }

    friend bool operator<(const VLLogRacePair& a, const VLLogRacePair& b)
    {
        return a.first_ < b.first_ || (a.first_ == b.first_ && a.second_ < b.second_);
    }

    static const char* perClassName() { return "VLLogRacePair"; }
    friend void perWrite(PerOstream& out, const VLLogRacePair& pair) { out << pair.first_ << pair.second_; }
    friend void perRead(PerIstream& in, VLLogRacePair& pair) { in >> pair.first_ >> pair.second_; }

    // 'first', 'second'
    friend std::ostream& operator<<(std::ostream& out, const VLLogRacePair& pair);

private:
    string first_;
    string second_;
};
