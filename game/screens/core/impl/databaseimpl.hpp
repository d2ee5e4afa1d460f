#pragma once
// VLGuiDataBaseImpl: the game data base's lists, its name index and its preview counter, and the
// reader of the text file "data/db.dat".
//
// It owns every scenario it holds, each deleted once: those of the three lists and those that
// only the name index holds (named scenarios in error, kept there as the reader enters them).
//
// Persistent under "VLGuiDataBaseImpl": the campaign definitions (a ctl_vector of paths), the
// multiplayer, single-player and skirmish scenarios (each a ctl_pvector), the preview counter
// and the name index (the entry count, then each scenario by pointer, in name order; each is
// entered under its own name once the item has been read).

#include "containers/pvector.hpp"
#include "containers/string.hpp"
#include "containers/vector.hpp"
#include "persistence/persistence.hpp"
#include "system/pathname.hpp"

#include <cstdint>
#include <iosfwd>
#include <map>

class UtlLineTokeniser;
class VLGuiScenarioData;

class VLGuiDataBaseImpl
{
public:
    using Scenarios = ctl_pvector<VLGuiScenarioData>;
    using NameIndex = std::map<string, VLGuiScenarioData*>;

    // Each list reserves room for 20 scenarios.
    VLGuiDataBaseImpl();
    explicit VLGuiDataBaseImpl(PerConstructor);
    ~VLGuiDataBaseImpl();
    VLGuiDataBaseImpl(const VLGuiDataBaseImpl&) = delete;
    VLGuiDataBaseImpl& operator=(const VLGuiDataBaseImpl&) = delete;

    // Reads a file of the format of "data/db.dat", from the archive when it is in use, else from
    // disk (a missing file reads as empty). A section in error ends the reading, with a warning.
    void readTextFile(const SysPathName& path);

    // What a scenario block takes: its preview number, and its entry in the name index (an entry
    // of the name made before stays).
    std::int32_t takePreviewNumber() { return previewCounter_++; }
    void enterInNameIndex(const string& name, VLGuiScenarioData* pScenario);

    // Whether what a cache gave can be used: every scenario there, with its implementation, and
    // each entry of the index entered under its own name.
    bool isComplete() const;
    // Removes the preview sets of the scenarios (of a cache that was not complete).
    void removePreviewGroups() const;

    const ctl_vector<SysPathName>& campaignDefinitions() const { return campaignDefinitions_; }
    const Scenarios& singlePlayerScenarios() const { return singlePlayer_; }
    const Scenarios& skirmishScenarios() const { return skirmish_; }
    const Scenarios& multiplayerScenarios() const { return multiplayer_; }
    const NameIndex& nameIndex() const { return nameIndex_; }
    std::int32_t previewCounter() const { return previewCounter_; }

    static const char* perClassName() { return "VLGuiDataBaseImpl"; }
    friend void perWrite(PerOstream& out, const VLGuiDataBaseImpl& impl);
    friend void perRead(PerIstream& in, VLGuiDataBaseImpl& impl);

    friend std::ostream& operator<<(std::ostream& out, const VLGuiDataBaseImpl& impl);

private:
    // The sections, each started on its keyword line and left on its "}" line; false on an
    // error, with the reason in *pError.
    bool readScenarioSection(UtlLineTokeniser& tokeniser, Scenarios& scenarios, string* pError);
    bool readCampaignSection(UtlLineTokeniser& tokeniser, string* pError);
    // Enters the index read from a cache under the scenarios' names.
    static void enterIndexRead(PerIstream& in, void* pImpl);

    ctl_vector<SysPathName> campaignDefinitions_;
    Scenarios singlePlayer_;
    Scenarios skirmish_;
    Scenarios multiplayer_;
    NameIndex nameIndex_;
    std::int32_t previewCounter_ = 0;
    // The index's scenarios as a cache gives them, until the item has been read.
    Scenarios indexRead_;
};
