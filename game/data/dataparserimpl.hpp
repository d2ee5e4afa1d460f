#pragma once
// The readers of "data/parmdata.dat" that fill the general data, the weapons and the missile
// paths, and the loads of the files read with it ("data/attributes.lst" before it). Each
// reader starts on its block's header line and returns true on an error, which stops the
// file; no message is written unless a value would break the game (then it is refused with
// one). The top-level reader and the class blocks come with the parameter data parser.

#include "containers/string.hpp"
#include "game/data/generaldata.hpp"
#include "game/data/weapondata.hpp"

#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

class NavShapeTable;
class UtlLineTokeniser;

class VLPhysDataParserImpl
{
public:
    VLPhysDataParserImpl();
    ~VLPhysDataParserImpl();
    VLPhysDataParserImpl(const VLPhysDataParserImpl&) = delete;
    VLPhysDataParserImpl& operator=(const VLPhysDataParserImpl&) = delete;

    // The "general" block, with its nested blocks.
    bool readGeneral(UtlLineTokeniser& tokeniser);
    // A "weapon" block.
    bool readWeapon(UtlLineTokeniser& tokeniser);
    // A top-level "spellpath" block: a missile path shape for the planner.
    bool readSpellPath(UtlLineTokeniser& tokeniser);
    // The block the current line opens when it is one of the three above; true on its error
    // and for any other first word.
    bool readDataBlock(UtlLineTokeniser& tokeniser);

    // "data/attributes.lst" into the world manager's attribute mask set; a file that does not
    // read keeps the previous set.
    void loadAttributes();
    void loadAttributes(const SysPathName& path);

    // "data/popshapes.dat" into a new shape table that replaces the one held; false when the
    // file is missing or a shape is bad (the table then holds the shapes before it).
    bool loadPopShapes();
    bool loadPopShapes(const SysPathName& path);
    // The places of power's shapes of the last load (empty before one).
    const NavShapeTable& popShapes() const { return *pPopShapes_; }

    VLPhysGeneralData& generalData() { return *pGeneralData_; }
    const VLPhysGeneralData& generalData() const { return *pGeneralData_; }
    // Null for a name no weapon block defined.
    const VLPhysWeaponData* weaponData(std::string_view name) const;
    VLPhysWeaponData* weaponData(std::string_view name);
    std::size_t nWeapons() const { return weapons_.size(); }

    // New general data with the defaults and no weapons (before a reload).
    void clear();

    // The line loop every block of the general data, the weapons and the missile paths share:
    // "}" ends (an error before "{"), "{" opens, the header word is passed over, every other
    // line goes to the entry reader, which answers true on an error. The end of the input ends
    // an open block.
    static bool readBlock(UtlLineTokeniser& tokeniser, std::string_view header,
                          const std::function<bool(UtlLineTokeniser&)>& readEntry);

    friend std::ostream& operator<<(std::ostream& out, const VLPhysDataParserImpl& impl);

private:
    bool readGeneralEntry(UtlLineTokeniser& tokeniser);
    bool readPersisted(UtlLineTokeniser& tokeniser);
    bool readColours(UtlLineTokeniser& tokeniser);
    bool readScannerColours(UtlLineTokeniser& tokeniser, VLPhysGeneralDataImpl::RaceColours& table,
                            std::string_view header, bool markupColours);
    bool readLineOfSight(UtlLineTokeniser& tokeniser);
    bool readDeathFalling(UtlLineTokeniser& tokeniser);
    void readFogOfWar(UtlLineTokeniser& tokeniser);
    bool readSkirmish(UtlLineTokeniser& tokeniser);
    bool readCharacterStat(UtlLineTokeniser& tokeniser);
    bool readSavingThrows(UtlLineTokeniser& tokeniser);
    bool readTcpipConnectionOptions(UtlLineTokeniser& tokeniser);

    std::unique_ptr<VLPhysGeneralData> pGeneralData_;
    // Filed by name (the first of a name stays); the list owns every weapon read.
    std::map<string, VLPhysWeaponData*> weaponsByName_;
    std::vector<std::unique_ptr<VLPhysWeaponData>> weapons_;
    std::unique_ptr<NavShapeTable> pPopShapes_;
};
