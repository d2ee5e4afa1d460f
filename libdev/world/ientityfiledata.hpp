#pragma once
// The record a persisted entity file keeps of each of its models: the model's name and the
// description file it was built from.

#include "containers/string.hpp"
#include "persistence/constructor.hpp"
#include "system/pathname.hpp"

class PerIstream;
class PerOstream;

class W4dIEntityFileData
{
public:
    W4dIEntityFileData() = default;
    W4dIEntityFileData(const string& name, const SysPathName& path) : name_(name), path_(path) {}
    explicit W4dIEntityFileData(PerConstructor) {}

    const string& name() const { return name_; }
    const SysPathName& path() const { return path_; }

    static const char* perClassName() { return "W4dIEntityFileData"; }
    friend void perWrite(PerOstream&, const W4dIEntityFileData&);
    friend void perRead(PerIstream&, W4dIEntityFileData&);

private:
    string name_;
    SysPathName path_;
};
