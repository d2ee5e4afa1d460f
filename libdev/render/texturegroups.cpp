/*
 * Reads named lists of folders from a tokenised file and passes each list to the texture set
 * manager as a set of the same name. The map of groups holds the folders and a lock count per
 * group; loading and pinning belong to the manager. Control runs read, then defineAll, then
 * loadAll, because defining takes its folders from the map and loadAll skips a group whose set is
 * not defined. A group's set should also exist before the group is locked, since the manager
 * ignores names it does not know.
 */
#include "render/texturegroups.hpp"

#include "render/texturesetmanager.hpp"

#include "base/progressreporter.hpp"
#include "containers/vector.hpp"
#include "system/pathname.hpp"
#include "utility/linetokeniser.hpp"
#include "utility/tokeniserparser.hpp"

#include <map>
#include <ostream>
#include <string>
#include <utility>

namespace
{
struct Group
{
    Group() { directories.reserve(2); }
    ctl_vector<SysPathName> directories;
    // Calls of lockGroup less calls of unlockGroup; the manager hears only of the steps between 0
    // and 1.
    std::int32_t lockCount = 0;
};

// One step of a weighted progress sequence, in its share of the current bar.
template <class F>
void inRange(float done, float share, float total, F step)
{
    // With shares 2 and 3 of a total of 5, the second step runs from 2/5 = 0.4 to 5/5 = 1.0 of the
    // current bar. The reporter is looked up once, so that the limits are popped from the one they
    // were pushed on.
    BaseProgressReporter* pReporter = hasCurrentProgressReporter() ? &currentProgressReporter() : nullptr;
    // A total of 0 would divide by zero, so the step then runs without limits; the test after the
    // step must stay the same to keep push and pop paired.
    if (pReporter && total > 0)
        pReporter->pushLimits(done / total, (done + share) / total);
    step();
    if (pReporter && total > 0)
        pReporter->popLimits();
}
} // namespace

struct RenTextureGroups::Impl
{
    explicit Impl(RenTextureSetManager& manager) : setManager(manager) {}
    // Held by reference: the manager must outlive the groups.
    RenTextureSetManager& setManager;
    std::map<string, Group> groups;

    const Group* find(const string& name) const
    {
        const auto found = groups.find(name);
        return found == groups.end() ? nullptr : &found->second;
    }
};

RenTextureGroups::RenTextureGroups(RenTextureSetManager& setManager) : pImpl_(std::make_unique<Impl>(setManager)) {}

RenTextureGroups::~RenTextureGroups() = default;

// Expects the tokeniser to stand on the first group line already; one that is finished at the
// start gives true and adds no groups.
bool RenTextureGroups::read(UtlLineTokeniser& tokeniser)
{
    while (!tokeniser.finished())
    {
        // The loop relies on this reference showing the new line after each parseNextLine.
        const UtlLineTokeniser::Tokens& tokens = tokeniser.tokens();
        if (tokens.size() < 2 || !UtlTokeniserParser::match(tokens[0], "Group"))
            return false;
        // Taken out before the next parseNextLine replaces the tokens.
        const string name(tokens[1]);
        if (pImpl_->groups.count(name))
            return false;
        tokeniser.parseNextLine();
        if (tokeniser.finished() || tokens[0] != "{")
            return false;
        // Filled locally and stored only once "}" is reached, so a block cut short leaves no
        // partial group in the map.
        Group group;
        for (tokeniser.parseNextLine(); !tokeniser.finished() && tokens[0] != "}"; tokeniser.parseNextLine())
            group.directories.push_back(SysPathName(tokens[0]));
        if (tokeniser.finished())
            return false;
        pImpl_->groups.emplace(name, std::move(group));
        tokeniser.parseNextLine();
    }
    return true;
}

bool RenTextureGroups::contains(const string& name) const
{
    return pImpl_->find(name) != nullptr;
}

// Does not ask whether the set exists already, and the manager would add a second one of that
// name; defineAll filters those out before calling.
void RenTextureGroups::defineGroup(const string& name)
{
    const Group* pGroup = pImpl_->find(name);
    if (!pGroup)
        return;
    ctl_vector<string> directories;
    for (const SysPathName& directory : pGroup->directories)
        directories.push_back(directory.pathname());
    pImpl_->setManager.defineSet(name, directories);
}

void RenTextureGroups::defineAll()
{
    // Collected in a first pass because the first step's share of the bar needs the total over all
    // of them.
    ctl_vector<std::pair<string, float>> toDefine;
    float total = 0;
    for (const auto& [name, group] : pImpl_->groups)
        if (!pImpl_->setManager.isDefined(name))
        {
            toDefine.push_back({string(name), float(group.directories.size())});
            total += float(group.directories.size());
        }
    float done = 0;
    for (const auto& entry : toDefine)
    {
        const string& name = entry.first;
        inRange(done, entry.second, total, [&] { defineGroup(name); });
        done += entry.second;
    }
}

void RenTextureGroups::loadAll()
{
    RenTextureSetManager& manager = pImpl_->setManager;
    ctl_vector<std::pair<string, float>> toLoad;
    float total = 0;
    for (const auto& entry : pImpl_->groups)
    {
        const string name(entry.first);
        if (manager.isDefined(name) && !manager.isLoaded(name))
        {
            // The size is known before loading, since defining the set has already listed its
            // files. If the sizes add up to 0, the sets are still loaded, only without progress
            // limits.
            toLoad.push_back({name, float(manager.setSize(name))});
            total += float(manager.setSize(name));
        }
    }
    float done = 0;
    for (const auto& entry : toLoad)
    {
        const string& name = entry.first;
        inRange(done, entry.second, total, [&] { manager.loadSet(name); });
        done += entry.second;
    }
}

void RenTextureGroups::lockGroup(const string& name)
{
    const auto found = pImpl_->groups.find(name);
    if (found == pImpl_->groups.end())
        return;
    // Only the first lock reaches the manager; later ones just count.
    if (found->second.lockCount == 0)
        pImpl_->setManager.setLocked(name, true);
    ++found->second.lockCount;
}

void RenTextureGroups::unlockGroup(const string& name)
{
    const auto found = pImpl_->groups.find(name);
    if (found == pImpl_->groups.end())
        return;
    // Compares the count before the decrement: with two locks held, the first unlock goes from 2
    // to 1 and leaves the flag, the second goes from 1 to 0 and clears it.
    if (found->second.lockCount-- == 1)
        pImpl_->setManager.setLocked(name, false);
}

std::int32_t RenTextureGroups::lockCount(const string& name) const
{
    const Group* pGroup = pImpl_->find(name);
    return pGroup ? pGroup->lockCount : 0;
}

// Counts folders, not groups: a folder named in two undefined groups counts twice.
std::uint32_t RenTextureGroups::undefinedDirectoryCount() const
{
    std::uint32_t count = 0;
    for (const auto& [name, group] : pImpl_->groups)
        if (!pImpl_->setManager.isDefined(name))
            count += static_cast<std::uint32_t>(group.directories.size());
    return count;
}

std::uint32_t RenTextureGroups::groupCount() const
{
    return static_cast<std::uint32_t>(pImpl_->groups.size());
}

std::ostream& operator<<(std::ostream& out, const RenTextureGroups& groups)
{
    out << "RenTextureGroups " << groups.pImpl_->groups.size() << " groups";
    for (const auto& [name, group] : groups.pImpl_->groups)
    {
        out << "\n  " << name << " locked " << group.lockCount << ":";
        for (const SysPathName& directory : group.directories)
            out << " " << directory;
    }
    return out;
}
