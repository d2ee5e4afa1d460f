#pragma once
// The top object of a persisted entity file: the record of each model the file holds, then a
// root whose children are the models' prototype trees, each named with its model's name.
//
// A load in "register" mode reads only the records; a full load reads the trees as well.

#include "containers/pvector.hpp"
#include "persistence/constructor.hpp"

#include <iosfwd>

class BaseProgressReporter;
class PerIstream;
class PerOstream;
class SysPathName;
class W4dEntity;
class W4dIEntityFileData;
class W4dRoot;

class W4dEntityHolder
{
public:
    using FileData = ctl_pvector<W4dIEntityFileData>;
    using Entities = ctl_pvector<W4dEntity>;

    explicit W4dEntityHolder(BaseProgressReporter* pReporter = nullptr);
    explicit W4dEntityHolder(PerConstructor);
    ~W4dEntityHolder();
    W4dEntityHolder(const W4dEntityHolder&) = delete;
    W4dEntityHolder& operator=(const W4dEntityHolder&) = delete;

    // Reads the file from disk; false, with a message on the standard error stream, when it cannot
    // be opened or read whole. A damaged tree is left unread.
    bool load(const SysPathName& path, bool loadTrees);
    bool readDone() const { return readDone_; }

    const FileData& fileData() const { return fileData_; }
    // Moves the top-level entities read under the new parent, keeping their global placement,
    // in file order; the holder's list is emptied.
    Entities collectEntities(W4dEntity* pNewParent);

    // Loading is reported on the stream while one is set.
    void log(std::ostream* pLog) { pLog_ = pLog; }

    // For the writer: the records and the trees to write. The holder owns both.
    void add(W4dIEntityFileData* pData);
    W4dRoot& root() { return *pRoot_; }

    static const char* perClassName() { return "W4dEntityHolder"; }
    friend void perWrite(PerOstream&, const W4dEntityHolder&);
    friend void perRead(PerIstream&, W4dEntityHolder&);

private:
    BaseProgressReporter* pReporter_ = nullptr;
    W4dRoot* pRoot_ = nullptr;
    FileData fileData_;
    std::ostream* pLog_ = nullptr;
    Entities entities_;
    bool readDone_ = false;
    bool loadTrees_ = true;
};
