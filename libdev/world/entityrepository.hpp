#pragma once
// The model prototypes, found by name: whole entity trees read from persisted entity files.
// A file is read at the first request of one of its names; a register-only load just learns the
// names it provides. Callers copy a prototype (W4dEntity's copy constructor); they never attach it.
// When two files provide one name, the first loaded keeps it.

#include "containers/countedptr.hpp"
#include "containers/string.hpp"

class BaseProgressReporter;
class SysPathName;
class W4dEntity;
class W4dEntityRepositoryImpl;

class W4dEntityRepository
{
public:
    static W4dEntityRepository& instance();
    W4dEntityRepository(const W4dEntityRepository&) = delete;
    W4dEntityRepository& operator=(const W4dEntityRepository&) = delete;

    // Reads the file unless it is loaded: the prototypes (loadTrees) or only the names it provides.
    void load(const SysPathName& path, bool loadTrees);
    void load(const SysPathName& path, bool loadTrees, BaseProgressReporter* pReporter);

    // Empty when no loaded or registered file provides the name.
    void prototypeEntity(CtlCountedPtr<W4dEntity>* pPrototype, const string& name);
    bool contains(const string& name) const;
    bool isFileLoaded(const SysPathName& path) const;
    // Loads the file of a registered name that is not loaded yet.
    void ensureLoaded(const string& name);
    // Enters the existing name's prototype (empty when there is none) under the new name, unless
    // the new name is taken.
    void alias(const string& newName, const string& existingName);
    // Forgets the names the file loaded; copies made from its prototypes live on.
    void unload(const SysPathName& path);
    void clearAll();

private:
    W4dEntityRepository();
    ~W4dEntityRepository();

    W4dEntityRepositoryImpl* pImpl_;
};
