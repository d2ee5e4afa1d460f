/*
 * Lets a section learn what earlier ones found, and lets read() fill in its defaults once the
 * lines are done.
 */
#pragma once
// What one read of an entity description file keeps while its sections are read.

#include "containers/string.hpp"
#include "containers/vector.hpp"
#include "system/pathname.hpp"
#include "world/loading/modelfilereader.hpp"

class RenImportConventionsScope;
class W4dEntity;

struct W4dModelFileReader::ReadState
{
    W4dEntity* pEntity = nullptr;
    SysPathName directory;
    string requestedSet;
    ctl_vector<string> setNames;
    string chosenSet;
    // Borrowed from a local of read(), so it is valid during that read only.
    RenImportConventionsScope* pScope = nullptr;
    bool modelSeen = false;
    bool shadowSeen = false;
    bool nameGiven = false;
    bool obstaclesSeen = false;
    // Tells read() to clear the shared import scale.
    bool scaleSet = false;

    SysPathName inDirectory(const string& name) const
    {
        SysPathName result = directory;
        result.combine(SysPathName(name));
        return result;
    }
};
