#pragma once
// VLLogRegKeyManipulator: the values of one registry section, each known by a small integer id,
// held as an integer or as a text. The whole section is read on the first use of any value
// operation (once); a subclass checks or corrects each value as it is read through the
// after-read hooks, which receive the stored value itself. Nothing reaches the registry until
// write, which writes every declared value back (and nothing before a read). Texts are turned
// into numbers as atoi would (the leading integer, in the "C" locale). Main thread only.

#include "containers/string.hpp"

#include <cstdint>
#include <iosfwd>
#include <map>

class VLLogRegKeyManipulator
{
public:
    // currentUser 1 selects the current user's hive, 0 the local machine's.
    VLLogRegKeyManipulator(const string& keyName, int currentUser);
    virtual ~VLLogRegKeyManipulator();
    VLLogRegKeyManipulator(const VLLogRegKeyManipulator&) = delete;
    VLLogRegKeyManipulator& operator=(const VLLogRegKeyManipulator&) = delete;

    // Declare an id as an integer (0) or a text (empty) value; an id declared already, of
    // either kind, stays as it is.
    void addIntegerOption(int id);
    void addStringOption(int id);

    // An undeclared id leaves the output as it is, and its set operations do nothing.
    void integerValue(int id, std::int32_t& value);
    void setIntegerValue(int id, std::int32_t value);
    void stringValue(int id, string& text);
    void setStringValue(int id, const string& text);

    void write();

    bool readPerformed() const { return readPerformed_; }
    const string& keyName() const { return keyName_; }

    friend std::ostream& operator<<(std::ostream& out, const VLLogRegKeyManipulator& manipulator);

protected:
    virtual string valueName(int id) const = 0;
    virtual void afterReadString(int id, string& text, bool found);
    virtual void afterReadInteger(int id, std::int32_t& value, bool found);
    virtual void beforeWriteString(int id, string& text);
    virtual void beforeWriteInteger(int id, std::int32_t& value);

    // The leading integer of a text as atoi reads it; beyond 32 bits the nearest limit.
    static std::int32_t leadingInteger(const string& text);
    static string decimalText(std::int32_t value);

private:
    void readIfNeeded();

    string keyName_;
    int currentUser_;
    bool readPerformed_ = false;
    std::map<int, std::int32_t> integerValues_;
    std::map<int, string> stringValues_;
};
