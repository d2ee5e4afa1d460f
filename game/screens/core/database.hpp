#pragma once
// VLGuiDataBase: the game's catalogue of what can be played: the scenarios of each kind of game
// (multiplayer, single player, skirmish) and the campaign definition files. Filled once, when it
// is made, and unchanged afterwards.
//
// The game's one (instance, made by the global preload) is read from the cache "db.bin" when one
// reads: the user's cache folder's copy, else the game root's shipped "pdata/db.bin". Otherwise,
// and when the cache does not read (which is reported), "data/db.dat" is read and written to the
// cache folder's "db.bin" (through a temporary file that replaces it). The cache is never
// compared with "data/db.dat": a change there counts once the cache is deleted.
//
// "data/db.dat", read in lower case, holds sections in any order and number, each appending:
//     multiplayer | singleplayer | skirmish       campaigns
//     {                                           {
//     scenario <name> { ... }   (VLGuiScenarioData)   <campaign definition file>
//     }                                           }
// Lines between sections with another first token are skipped. A line of a scenario section
// other than "scenario", "{", "}" or the section's own keyword, a scenario in error, a campaigns
// line not followed by "{" and the end of the file inside the campaigns section end the reading
// with a warning naming the file and line; what was read before stays and is cached. A campaign
// definition file that does not exist is reported and left out (checked only when the files are
// read from disk).
//
// Scenario names are compared exactly: the stored ones are lower case. An index beyond a list and
// a name that the index does not hold are the caller's errors (findSinglePlayerScenario tells).
//
// Persistent under "VLGuiDataBase", its body the implementation by pointer.

#include "containers/string.hpp"
#include "persistence/persistence.hpp"

#include <cstddef>
#include <filesystem>
#include <iosfwd>
#include <string_view>

class PerIstream;
class PerOstream;
class SysPathName;
class VLGuiIngame;
class VLLogCastOfCharacters;
class VLLogScoreSheet;
class VLGuiDataBaseImpl;
class VLGuiScenarioData;

class VLGuiDataBase
{
public:
    static VLGuiDataBase& instance();

    // Made as the game's one is, from the cache or from "data/db.dat".
    VLGuiDataBase();
    // From a file of the format of "data/db.dat" alone: no cache is read or written.
    explicit VLGuiDataBase(const SysPathName& textFile);
    explicit VLGuiDataBase(PerConstructor);
    ~VLGuiDataBase();
    VLGuiDataBase(const VLGuiDataBase&) = delete;
    VLGuiDataBase& operator=(const VLGuiDataBase&) = delete;

    std::size_t multiplayerScenarioCount() const;
    std::size_t singlePlayerScenarioCount() const;
    std::size_t skirmishScenarioCount() const;
    const VLGuiScenarioData& multiplayerScenario(std::size_t index) const;
    const VLGuiScenarioData& singlePlayerScenario(std::size_t index) const;
    const VLGuiScenarioData& skirmishScenario(std::size_t index) const;

    // Whether the name index (of every section) holds the name.
    bool findSinglePlayerScenario(std::string_view name) const;
    const VLGuiScenarioData& singlePlayerScenario(std::string_view name) const;

    std::size_t campaignDefinitionCount() const;
    const SysPathName& campaignDefinition(std::size_t index) const;

    // The battle part of a saved game: the GUI state of the battle (VLGuiPersistence), then its
    // logic world (VLLogPersistence). Reading restores the GUI state, builds the battle from it
    // (handed out at once: the logic world's scripted actions link to it) and reads the logic
    // world. At the end of the item that holds it (at once outside one) a battle whose item was
    // read whole finishes its load, gets a zenith camera at the saved transform (its scene's
    // camera) and its edge scroller, overlay and level sounds; one whose item failed is deleted,
    // after the logic has undone its read, and its holder lets go of it. Under a current progress
    // tracker the read runs as three tasks timed on the real-time clock; without one, untimed. The
    // simulation clock read back gets the "Max Frame Time (ms)" limit of the settings, as a new
    // clock does. False when the stream failed here: pBattle is left null.
    static bool writeGame(const VLGuiIngame& battle, PerOstream& out);
    static bool readGame(VLGuiIngame*& pBattle, VLLogCastOfCharacters& cast, VLLogScoreSheet& sheet, PerIstream& in);

    // The cache file that is written: "db.bin" of the user's cache folder (empty without one).
    static std::filesystem::path cacheFile();

    VLGuiDataBaseImpl& impl() { return *pImpl_; }
    const VLGuiDataBaseImpl& impl() const { return *pImpl_; }

    static const char* perClassName() { return "VLGuiDataBase"; }
    friend void perWrite(PerOstream& out, const VLGuiDataBase& dataBase);
    friend void perRead(PerIstream& in, VLGuiDataBase& dataBase);

    friend std::ostream& operator<<(std::ostream& out, const VLGuiDataBase& dataBase);

private:
    // True when the file read whole and complete; else the data base is left empty.
    bool readCache(const std::filesystem::path& path);
    void writeCache() const;

    VLGuiDataBaseImpl* pImpl_;
};
