#pragma once
// The record of one object written in place: its class name and its address. An object and
// its first member, or an object and its base part, share an address; the name tells them apart.

#include <cstring>
#include <iosfwd>

class PersistenceObjectLog
{
public:
    PersistenceObjectLog(const char* className, const void* address) : className_(className), address_(address) {}

    const char* className() const { return className_; }
    const void* address() const { return address_; }

    bool operator<(const PersistenceObjectLog& other) const
    {
        if (address_ != other.address_)
            return address_ < other.address_;
        return std::strcmp(className_, other.className_) < 0;
    }

    friend std::ostream& operator<<(std::ostream&, const PersistenceObjectLog&);

private:
    const char* className_;
    const void* address_;
};
