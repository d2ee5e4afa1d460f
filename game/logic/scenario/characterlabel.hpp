#pragma once
// VLLogCharacterLabel: what names a character, its name and the class name of its wizard. Labels
// order by name, then class name, as byte strings. Saved under "VLLogCharacterLabel": the name and
// the class name, each as a string.

#include "containers/string.hpp"
#include "persistence/persistence.hpp"

#include <iosfwd>

class VLLogCharacterLabel
{
public:
    VLLogCharacterLabel() = default;
    VLLogCharacterLabel(const string& name, const string& className) : name(name), className(className) {}

    friend bool operator<(const VLLogCharacterLabel& a, const VLLogCharacterLabel& b)
    {
        return a.name < b.name || (a.name == b.name && a.className < b.className);
    }
    friend bool operator==(const VLLogCharacterLabel& a, const VLLogCharacterLabel& b)
    {
        return a.name == b.name && a.className == b.className;
    }

    static const char* perClassName() { return "VLLogCharacterLabel"; }
    friend void perWrite(PerOstream& out, const VLLogCharacterLabel& label) { out << label.name << label.className; }
    friend void perRead(PerIstream& in, VLLogCharacterLabel& label) { in >> label.name >> label.className; }

    // "VLLogCharacterLabel <name> <class name>" and a new line.
    friend std::ostream& operator<<(std::ostream& out, const VLLogCharacterLabel& label);

    string name;
    string className;
};
