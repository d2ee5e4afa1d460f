// Loads the game data stores in preload order from the current folder (a game root such as
// demo/), prints each store's counts and the classes in registration order, and every line a
// reader refused; then checks the game GUI's dialog files and every name they use, and the game
// data base "data/db.dat" and every file, picture and text it names, and (on disk) every sound the
// game asks for by name and every sound and music file. The files are
// read from disk, or with --archive from the packed archive "VL2.met" of the game root, as the game
// reads them. Exits 1 when the parameter data did not read, a fatal error was counted or a name
// that a dialog or the data base uses is missing.
//     datacheck [--archive]

#include "databasecheck.hpp"
#include "guicheck.hpp"
#include "soundcheck.hpp"

#include "base/usererror.hpp"
#include "game/data/classdata.hpp"
#include "game/data/dataparser.hpp"
#include "game/data/handheldobjectstore.hpp"
#include "game/data/spelldatastore.hpp"
#include "game/data/stringidtable.hpp"
#include "game/data/weapondata.hpp"
#include "system/metafile.hpp"

#include <iostream>
#include <sstream>
#include <string>

namespace
{
const char* kindName(const VLPhysObjectData& data, const VLPhysDataParser& parser)
{
    if (parser.wizardObjectData(data.name()) != nullptr)
        return "wizard";
    return data.isMobile() ? "mobile" : "immobile";
}
} // namespace

int main(int argc, char** argv)
{
    const bool archive = argc > 1 && std::string(argv[1]) == "--archive";
    if (archive)
    {
        SysMetaFile::setMetaFileName(SysPathName("VL2.met"));
        SysMetaFile::setScrambleMode(1);
    }
    SysMetaFile::setUseMetaFile(archive);
    std::ostringstream refused;
    BaseUserError& errors = BaseUserError::instance();
    errors.setStream(&refused);

    std::cout << "strings: " << VLPhysStringIdTable::instance().size() << "\n";
    const VLPhysSpellDataStoreImpl& spells = VLPhysSpellDataStoreImpl::instance();
    std::cout << "spells: " << spells.nSpells() << "\n";
    const VLPhysDataParser& parser = VLPhysDataParser::instance();
    const auto classes = parser.classesInRegistrationOrder();
    std::cout << "parameter data: " << parser.registeredClasses().size() << " registered, " << classes.size()
              << " classes, " << parser.nWeapons() << " weapons" << (parser.readOk() ? "" : " (read failed)") << "\n";
    for (const VLPhysObjectData* pClass : classes)
    {
        const VLPhysClassStatistics* pStatistics = parser.classStatistics(pClass->name());
        std::cout << "  " << pClass->name() << " " << kindName(*pClass, parser) << " hit points "
                  << (pStatistics ? pStatistics->hitPoints() : 0) << " weapons";
        for (const string& weapon : pClass->weaponNames())
            std::cout << " " << weapon << (parser.weaponData(weapon) ? "" : "(missing)");
        std::cout << "\n";
    }
    const VLPhysHandHeldObjectDataStore& handHeld = VLPhysHandHeldObjectDataStore::instance();
    std::cout << "hand-held: " << handHeld.nFood() << " food, " << handHeld.nEnchantedItems() << " enchanted items, "
              << handHeld.nCampaignArtifacts() << " artifacts, " << handHeld.nTalismans() << " talismans, "
              << (handHeld.manaSprite() ? 1 : 0) << " mana sprite\n";

    const bool guiComplete = checkGuiData(std::cout);
    const bool dataBaseComplete = checkDataBase(std::cout);
    // Sound files are always read from disk, never through the archive.
    const bool soundsComplete = archive || checkSoundData(std::cout);

    errors.setStream(nullptr);
    std::cout << "refused lines:\n" << refused.str();
    std::cout << "errors: " << errors.fatalErrorCount() << " fatal, " << errors.recoverableErrorCount()
              << " recoverable, " << errors.warningCount() << " warnings\n";
    return parser.readOk() && errors.fatalErrorCount() == 0 && guiComplete && dataBaseComplete && soundsComplete ? 0 : 1;
}
