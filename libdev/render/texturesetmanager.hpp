#pragma once
// Defines, loads, locks, pins and removes texture sets by name (names compare with case; the
// first set of a name is the one found). While loadSet runs, and while releaseUnused loads a
// set to pin it, the loading flag is up: the texture manager then loads names with a
// directory and refuses bare ones. Locking only marks a set as wanted; releaseUnused pins the
// locked sets (loading them when needed) and unpins the ones no longer locked. Operations on a
// name that is not defined do nothing (answers false or 0).

#include "containers/string.hpp"
#include "containers/vector.hpp"

#include <cstdint>
#include <iosfwd>
#include <memory>

class RenITextureSetManager;
class RenTextureSet;

class RenTextureSetManager
{
public:
    RenTextureSetManager();
    ~RenTextureSetManager();
    RenTextureSetManager(const RenTextureSetManager&) = delete;
    RenTextureSetManager& operator=(const RenTextureSetManager&) = delete;

    // A second definition of a name appends a set that is never found by name.
    void defineSet(const string& name, const ctl_vector<string>& directories);
    void removeSet(const string& name);
    bool isDefined(const string& name) const;
    void setLocked(const string& name, bool locked);
    // False when a pin failed.
    bool releaseUnused();
    bool loadSet(const string& name);
    bool isLoaded(const string& name) const;
    std::uint32_t setSize(const string& name) const;

    bool isLoadingSet() const;
    // The first set of the name, or null.
    const RenTextureSet* set(const string& name) const;
    std::uint32_t setCount() const;
    std::uint32_t pinnedCount() const;

    friend std::ostream& operator<<(std::ostream& out, const RenTextureSetManager& manager);

private:
    std::unique_ptr<RenITextureSetManager> pImpl_;
};
