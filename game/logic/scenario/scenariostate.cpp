// The registry's lists handed to a saved game and taken back from a loaded one.

#include "game/logic/scenario/scenarioimpl.hpp"

#include "game/logic/scenario/controller.hpp"
#include "game/logic/scenario/navracehandler.hpp"
#include "game/logic/scenario/race.hpp"

#include "utility/textutilities.hpp"

#include <algorithm>
#include <string>

namespace
{
constexpr std::size_t nRaces = 9;

// The target is emptied before the copy, so the two arguments must be different lists; passing the
// same one twice would lose its contents.
template <class List>
void copyOut(const List& from, List& to)
{
    to.clear();
    for (const auto& item : from)
        to.push_back(item);
}
} // namespace

void VLLogScenarioImpl::copyRacesOut(ctl_pvector<VLLogIRace>& races) const
{
    copyOut(races_, races);
}

// All checks come before the first change, so a false return leaves the registry as it was. On
// success the loaded races replace the held ones, and what derives from them is then rebuilt in
// order: present races, local race, each race's own state, fog of war.
bool VLLogScenarioImpl::restoreRaces(const ctl_pvector<VLLogIRace>& races)
{
    // The registry indexes nine races by their numbers.
    if (races.size() != nRaces)
        return false;
    // Each slot must hold a race whose number equals its index, because the loops below use the
    // index as the race number.
    for (std::size_t i = 0; i < nRaces; ++i)
        if (!races[i] || races[i]->number() != static_cast<std::int32_t>(i))
            return false;
    // A held race that also stands in the loaded list is kept, as its pointer goes back into the
    // registry just below; only the others are deleted.
    for (VLLogIRace* pRace : races_)
        if (std::find(races.begin(), races.end(), pRace) == races.end())
            delete pRace;
    copyOut(races, races_);

    utlReportInformation(("copy from logical races gives " + std::to_string(races_.size()) + " races \n").c_str());

    NavRaceMask* pPresent = pNavRaceHandler_ ? &pNavRaceHandler_->presentRaces() : nullptr;
    if (pPresent)
    {
        // Race 0 counts as present from the start, with or without a controller. With controllers
        // on races 0, 2 and 3 the mask becomes 1 + 4 + 8 = 13 and the count 3, since the bit test
        // keeps race 0 from counting twice.
        pPresent->mask = 1u;
        pPresent->count = 1;
    }
    for (std::size_t i = 0; i < nRaces; ++i)
    {
        if (!races_[i]->hasController())
            continue;
        const auto number = static_cast<std::int32_t>(i);
        if (races_[i]->controller().raceType() == VLLogRaceType::PC)
            setLocalRace(number);
        const std::uint32_t bit = 1u << i;
        if (pPresent && (pPresent->mask & bit) == 0)
        {
            pPresent->mask |= bit;
            ++pPresent->count;
        }
    }
    // Runs in a loop of its own so that every race is in the registry and the local race is set
    // before the first one restores itself.
    for (VLLogIRace* pRace : races_)
        pRace->restoreAfterLoad();
    bindFogOfWarToLocalRace();
    return true;
}

void VLLogScenarioImpl::copyEntitiesOut(ctl_pvector<W4dEntity>& entities) const
{
    copyOut(entities_, entities);
}

// Null entries are skipped, and the others are registered through addScenery instead of being
// copied into the list.
void VLLogScenarioImpl::restoreEntities(const ctl_pvector<W4dEntity>& entities)
{
    entities_.clear();
    for (W4dEntity* pEntity : entities)
        if (pEntity)
            addScenery(pEntity);
}

void VLLogScenarioImpl::copyModelSetFilesOut(ctl_vector<SysPathName>& files) const
{
    copyOut(modelSetFiles_, files);
}

// The paths are loaded again one by one, not just copied, so the argument must not be the
// registry's own list, which is cleared first.
void VLLogScenarioImpl::restoreModelSetFiles(const ctl_vector<SysPathName>& files)
{
    modelSetFiles_.clear();
    for (const SysPathName& path : files)
        loadPersistedModels(path);
}

void VLLogScenarioImpl::copyTextureGroupsOut(ctl_vector<string>& groups) const
{
    copyOut(textureGroups_, groups);
}

void VLLogScenarioImpl::restoreTextureGroups(const ctl_vector<string>& groups)
{
    for (const string& group : groups)
        textureGroups_.push_back(group);
    lockTextureGroups();
}

// Keeps the first count groups: with five held and a count of 3, the last two go. A count at or
// above the size changes nothing.
void VLLogScenarioImpl::dropTextureGroupsAfter(std::size_t count)
{
    if (count < textureGroups_.size())
        textureGroups_.erase(textureGroups_.begin() + static_cast<std::ptrdiff_t>(count), textureGroups_.end());
}

void VLLogScenarioImpl::copySoundCataloguesOut(ctl_vector<SysPathName>& catalogues) const
{
    copyOut(soundCatalogues_, catalogues);
}

void VLLogScenarioImpl::restoreSoundCatalogues(const ctl_vector<SysPathName>& catalogues)
{
    copyOut(catalogues, soundCatalogues_);
}

void VLLogScenarioImpl::copyMusicChannelsOut(ctl_vector<string>& channels) const
{
    copyOut(musicChannels_, channels);
}

void VLLogScenarioImpl::restoreMusicChannels(const ctl_vector<string>& channels)
{
    copyOut(channels, musicChannels_);
}

void VLLogScenarioImpl::copyVolumetricFilesOut(ctl_vector<SysPathName>& files) const
{
    copyOut(volumetricFiles_, files);
}

void VLLogScenarioImpl::restoreVolumetricFiles(const ctl_vector<SysPathName>& files)
{
    copyOut(files, volumetricFiles_);
}

void VLLogScenarioImpl::copyEntryExitPortalsOut(ctl_pvector<VLLogEntryExitPortal>& portals) const
{
    copyOut(entryExitPortals_, portals);
}

void VLLogScenarioImpl::restoreEntryExitPortals(const ctl_pvector<VLLogEntryExitPortal>& portals)
{
    // The held portals go before their pointers are overwritten, so the incoming list must not
    // contain any of them.
    deleteEntryExitPortals();
    copyOut(portals, entryExitPortals_);
}
