#pragma once
// The store of "data/parmdata.dat": the registered classes and body types, every class of the
// three kinds with its statistics, the general data, the weapons and the places of power's
// shapes, read completely on first use. A faulty line ends the reading; its file, line and text
// go to the user-error log as a recoverable error, and the tables keep what came before it.

#include "containers/string.hpp"
#include "system/pathname.hpp"

#include <iosfwd>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

class NavShapeTable;
class VLPhysClassStatistics;
class VLPhysDataParserImpl;
class VLPhysGeneralData;
class VLPhysIDataParserImpl;
class VLPhysImmobileObjectData;
class VLPhysMobileObjectData;
class VLPhysObjectData;
class VLPhysWeaponData;
class VLPhysWizardObjectData;

// Told when the data were read again: it fetches again every pointer it holds into them.
class VLPhysDataObserver
{
public:
    virtual ~VLPhysDataObserver() = 0;
    virtual void dataReloaded() = 0;
};

class VLPhysDataParser
{
public:
    // Reads "data/attributes.lst", "data/parmdata.dat" and "data/popshapes.dat" on the first call.
    static VLPhysDataParser& instance();

    // A parser of its own over the given files (the instance's are those above).
    VLPhysDataParser(const SysPathName& parmData, const SysPathName& popShapes);
    ~VLPhysDataParser();
    VLPhysDataParser(const VLPhysDataParser&) = delete;
    VLPhysDataParser& operator=(const VLPhysDataParser&) = delete;

    // Null for a name the tables do not hold.
    const VLPhysObjectData* objectData(std::string_view name) const;
    const VLPhysMobileObjectData* mobileObjectData(std::string_view name) const;
    const VLPhysImmobileObjectData* immobileObjectData(std::string_view name) const;
    const VLPhysWizardObjectData* wizardObjectData(std::string_view name) const;
    const VLPhysClassStatistics* classStatistics(std::string_view name) const;
    const VLPhysWeaponData* weaponData(std::string_view name) const;
    // The weapon as scaled for the class: its own copy when its import scale differs from that of
    // the first class naming the weapon, else the weapon of the name.
    const VLPhysWeaponData* weaponData(std::string_view className, std::string_view weaponName) const;

    bool hasClass(std::string_view name) const;
    bool hasMobileClass(std::string_view name) const;
    bool hasImmobileClass(std::string_view name) const;

    const VLPhysGeneralData& generalData() const;
    // (kind, class name) in file order; a class's position is its network index.
    using Registration = std::pair<string, string>;
    const std::vector<Registration>& registeredClasses() const;
    // The classes read, in registration order of their first registration.
    std::vector<const VLPhysObjectData*> classesInRegistrationOrder() const;
    const NavShapeTable& popShapes() const;
    std::size_t nWeapons() const;

    // Whether the last reading of the parameter file succeeded.
    bool readOk() const;
    // (class name, model name) of the class lines with use_model, waiting for the repository.
    const std::vector<std::pair<string, string>>& pendingUseModels() const;
    // Makes each pending pair's model prototype known to the model repository under the class name
    // too, in file order, then empties the list (the global preload calls it once the global models
    // are loaded).
    void applyUseModels();

    void addObserver(VLPhysDataObserver* pObserver);
    void removeObserver(VLPhysDataObserver* pObserver);
    void notifyObservers();

    // Clears, re-reads the ingredients, spells, experience data, the parameter file and the
    // shapes, then tells the observers.
    void reload();
    // Empties the class tables, the body types, the statistics, the general data and the weapons.
    void clear();

    friend std::ostream& operator<<(std::ostream& out, const VLPhysDataParser& parser);

private:
    std::unique_ptr<VLPhysIDataParserImpl> pImpl_;
};
