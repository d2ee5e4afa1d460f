/*
 * Turns the parameter file into tables of classes looked up by name, and hands out pointers into
 * them. Construction runs the whole reading: read() walks the file, readLine() picks the reader of
 * a block by its first word, and blocks that are not about classes go to VLPhysDataParserImpl.
 * Import scales wait until the file is through, because a class and the weapons it names must both
 * be known by then. What the lookups return belongs to the parser and dies in clear(), so reload()
 * ends by telling the observers to fetch their pointers again. The block readers return true on
 * failure.
 */
#include "game/data/dataparser.hpp"

#include "base/usererror.hpp"
#include "game/data/bodytypes.hpp"
#include "game/data/classdata.hpp"
#include "game/data/classreader.hpp"
#include "game/data/dataerror.hpp"
#include "game/data/dataparserimpl.hpp"
#include "game/data/experiencedata.hpp"
#include "game/data/ingredientdata.hpp"
#include "game/data/spelldatastore.hpp"
#include "game/data/textvalues.hpp"
#include "system/datafile.hpp"
#include "utility/linetokeniser.hpp"
#include "utility/textutilities.hpp"
#include "world/entityrepository.hpp"

#include <algorithm>
#include <cctype>
#include <map>
#include <ostream>
#include <set>
#include <utility>

VLPhysDataObserver::~VLPhysDataObserver() = default;

namespace
{
using Tokens = UtlLineTokeniser::Tokens;

template <typename T>
const T* find(const std::map<string, T*, std::less<>>& table, std::string_view name)
{
    const auto it = table.find(name);
    return it == table.end() ? nullptr : it->second;
}
} // namespace

// Owns the classes through owned; the four class maps hold plain pointers to the same objects. A
// mobile class is in allClasses and mobileClasses, a wizard in wizardClasses as well, an immobile
// one in allClasses and immobileClasses.
class VLPhysIDataParserImpl
{
public:
    VLPhysIDataParserImpl(const SysPathName& parmData, const SysPathName& popShapes)
        : parmDataPath(parmData), popShapesPath(popShapes)
    {
        registered.reserve(128);
        observers.reserve(256);
        useModels.reserve(16);
        read();
        tables.loadPopShapes(popShapesPath);
    }

    void read();
    bool readLine(UtlLineTokeniser& tokeniser);
    bool readRegisteredClasses(UtlLineTokeniser& tokeniser);
    bool readRegisteredBodyTypes(UtlLineTokeniser& tokeniser);
    bool readClass(UtlLineTokeniser& tokeniser);
    void applyImportScales();
    void clear();
    bool isRegistered(std::string_view name) const;

    SysPathName parmDataPath;
    SysPathName popShapesPath;
    std::map<string, VLPhysObjectData*, std::less<>> allClasses;
    std::map<string, VLPhysMobileObjectData*, std::less<>> mobileClasses;
    std::map<string, VLPhysImmobileObjectData*, std::less<>> immobileClasses;
    std::map<string, VLPhysWizardObjectData*, std::less<>> wizardClasses;
    std::vector<std::unique_ptr<VLPhysObjectData>> owned;
    // The general data, the weapons, the missile paths and the shapes.
    VLPhysDataParserImpl tables;
    std::vector<VLPhysDataParser::Registration> registered;
    string defaultBloodspurt = "bloodspurt";
    std::vector<VLPhysDataObserver*> observers;
    std::map<string, VLPhysClassStatistics, std::less<>> statistics;
    // Filled by readClass() before the class is checked, so a pair can stand here for a class that
    // was refused.
    std::vector<std::pair<string, string>> useModels;
    // (class name, weapon name): the copies of weapons scaled for a class whose import scale
    // differs from that of the first class naming the weapon.
    std::map<std::pair<string, string>, std::unique_ptr<VLPhysWeaponData>> classWeapons;
    // Handed to a class as it is read, so a default line in the file affects the classes below it,
    // not those above.
    float defaultUphillSpeedFactor = 1.0f;
    float defaultDownhillSpeedFactor = 1.0f;
    bool readOk = false;
};

void VLPhysIDataParserImpl::read()
{
    // Attribute names must be known first: the ignore_attributes line of the general block looks
    // them up and fails on an unknown one.
    tables.loadAttributes();
    const auto pStream = sysOpenDataFile(parmDataPath);
    UtlLineTokeniser tokeniser(*pStream, parmDataPath, UtlLineTokeniser::CONVERT_TO_LOWER_CASE);
    bool failed = false;
    while (!tokeniser.finished() && !failed)
    {
        failed = tokeniser.tokens().empty() ? false : readLine(tokeniser);
        // A block reader leaves the tokeniser on the last line of its block, so the step onwards
        // is made here. After a failure it must stay where it is, since the report below quotes
        // its line and number.
        if (!tokeniser.finished() && !failed)
            tokeniser.parseNextLine();
    }
    if (failed)
    {
        std::string line(std::string_view(tokeniser.currentLine()));
        while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back())))
            line.pop_back();
        vlPhysReportDataError(tokeniser, "cannot read \"" + line + "\"; the rest of the file is passed over");
    }
    // A fatal error counted so far spoils the reading too, even when no line failed. The scales
    // are left out in that case, and the tables then hold the values as the file gives them.
    readOk = !failed && BaseUserError::instance().fatalErrorCount() == 0;
    if (readOk)
        applyImportScales();
}

bool VLPhysIDataParserImpl::readLine(UtlLineTokeniser& tokeniser)
{
    const Tokens& tokens = tokeniser.tokens();
    const string& keyword = tokens[0];
    if (keyword == "registered_classes")
        return readRegisteredClasses(tokeniser);
    if (keyword == "registered_body_types")
        return readRegisteredBodyTypes(tokeniser);
    if (keyword == "class")
        return readClass(tokeniser);
    if (keyword == "default_uphill_speed_factor" || keyword == "default_downhill_speed_factor")
    {
        if (tokens.size() == 2)
        {
            const float value = static_cast<float>(vlPhysLeadingDouble(tokens[1]));
            // A factor of 0.01 or less is passed over without failing and the earlier default
            // stays: 0.5 is taken, 0 is not.
            if (value > 0.01f)
                (keyword == "default_uphill_speed_factor" ? defaultUphillSpeedFactor : defaultDownhillSpeedFactor) =
                    value;
        }
        return false;
    }
    return tables.readDataBlock(tokeniser);
}

// A name may be registered more than once; the list keeps both entries, and readClass() goes by
// the last one.
bool VLPhysIDataParserImpl::readRegisteredClasses(UtlLineTokeniser& tokeniser)
{
    return VLPhysDataParserImpl::readBlock(
        tokeniser, "registered_classes",
        [this](UtlLineTokeniser& t)
        {
            const Tokens& tokens = t.tokens();
            if (tokens.size() != 2 || !(tokens[0] == "mobile" || tokens[0] == "immobile" || tokens[0] == "wizard"))
                return true;
            registered.emplace_back(tokens[0], tokens[1]);
            return false;
        });
}

bool VLPhysIDataParserImpl::readRegisteredBodyTypes(UtlLineTokeniser& tokeniser)
{
    return VLPhysDataParserImpl::readBlock(tokeniser, "registered_body_types",
                                           [](UtlLineTokeniser& t)
                                           {
                                               const Tokens& tokens = t.tokens();
                                               if (tokens.size() != 1)
                                                   return true;
                                               // The tokeniser has made the line lower case, while
                                               // body types are registered in upper case. A
                                               // repeated name ends the reading, so clear() has to
                                               // empty the body types before the file is read
                                               // again.
                                               const string name = vlPhysUpperCased(tokens[0]);
                                               if (isRegisteredBodyType(name))
                                                   return true;
                                               registerBodyType(name);
                                               return false;
                                           });
}

bool VLPhysIDataParserImpl::isRegistered(std::string_view name) const
{
    return std::any_of(registered.begin(), registered.end(),
                       [name](const auto& entry) { return entry.second == name; });
}

// Reads one class block and stores its result. A return of true ends the reading of the file; a
// class that is refused or repeated returns false, since its block has been read to the end and
// the next line can follow.
bool VLPhysIDataParserImpl::readClass(UtlLineTokeniser& tokeniser)
{
    const Tokens& tokens = tokeniser.tokens();
    if (tokens.size() < 2)
        return true;
    // A copy: the tokens change as soon as the tokeniser moves into the block.
    const string name = tokens[1];
    if (tokens.size() == 4 && tokens[2] == "use_model")
        useModels.emplace_back(name, tokens[3]);
    utlReportInformation(("Parsing class " + std::string(std::string_view(name)) + "\n").c_str());

    // Searched from the back, so with "mobile x" and later "wizard x" the class is read as a
    // wizard.
    const auto last = std::find_if(registered.rbegin(), registered.rend(),
                                   [&name](const auto& entry) { return entry.second == name; });
    if (last == registered.rend())
        return true;
    const VLPhysClassKind kind = last->first == "mobile"   ? VLPhysClassKind::MOBILE
                                 : last->first == "wizard" ? VLPhysClassKind::WIZARD
                                                           : VLPhysClassKind::IMMOBILE;
    VLPhysClassContext context;
    context.isRegisteredClass = [this](std::string_view other) { return isRegistered(other); };
    // A weapon strikes from a link of the model: one without any is refused with its class. A
    // wizard's spell weapon fires from the casting link instead.
    bool refused = false;
    // Called while the block is being read. A weapon the tables do not hold yet passes without a
    // check, so the check works for weapon blocks placed above the class. It just sets a mark
    // here, and the class is dropped after its block is complete.
    context.weaponNamed = [&](const UtlLineTokeniser& at, std::string_view weapon)
    {
        const VLPhysWeaponData* pWeapon = tables.weaponData(weapon);
        if (pWeapon == nullptr || !pWeapon->weaponLink().empty() || !pWeapon->additionalWeaponLinks().empty() ||
            (kind == VLPhysClassKind::WIZARD && pWeapon->type() == SPELL_RANGED_LINEAR))
            return;
        vlPhysReportDataError(at, "class " + std::string(std::string_view(name)) + ": its weapon " +
                                      std::string(weapon) + " has no \"weapon_link\"; the class is refused");
        refused = true;
    };
    context.defaultBloodspurt = defaultBloodspurt;
    context.defaultUphillSpeedFactor = defaultUphillSpeedFactor;
    context.defaultDownhillSpeedFactor = defaultDownhillSpeedFactor;
    VLPhysClassStatistics classStatistics;
    std::unique_ptr<VLPhysObjectData> pObject = vlPhysReadClassBlock(tokeniser, kind, name, context, &classStatistics);
    if (pObject == nullptr)
        return true;
    // The first class of a name stays; a later one of that name is read and thrown away with
    // pObject.
    if (refused || allClasses.contains(name))
        return false;
    VLPhysObjectData* pClass = pObject.get();
    allClasses.emplace(name, pClass);
    // The casts rely on the block reader making an object of the type that belongs to kind.
    if (kind == VLPhysClassKind::IMMOBILE)
        immobileClasses.emplace(name, static_cast<VLPhysImmobileObjectData*>(pClass));
    else
        mobileClasses.emplace(name, static_cast<VLPhysMobileObjectData*>(pClass));
    if (kind == VLPhysClassKind::WIZARD)
        wizardClasses.emplace(name, static_cast<VLPhysWizardObjectData*>(pClass));
    statistics.emplace(name, classStatistics);
    owned.push_back(std::move(pObject));
    return false;
}

// Multiplies lengths by the import scale of their class. It must run once per reading, because it
// changes the stored values in place: a second pass with scale 2 would leave a clearance of 3 at
// 12 instead of 6.
void VLPhysIDataParserImpl::applyImportScales()
{
    for (const auto& [name, pMobile] : mobileClasses)
    {
        const float scale = pMobile->importScale();
        if (scale == 1.0f)
            continue;
        VLPhysMobileObjectDataImpl& data = pMobile->mobileImpl();
        data.forwardsDistance *= scale;
        data.clearance *= scale;
        data.interactionClearance *= scale;
    }
    for (const auto& [name, pImmobile] : immobileClasses)
        if (pImmobile->importScale() != 1.0f)
            pImmobile->immobileImpl().clearance *= pImmobile->importScale();
    // A weapon is scaled once, by the scale of the first class naming it; a class of another
    // scale gets a copy of the weapon as read, scaled by its own.
    std::map<string, float> sharedScales;
    std::set<std::pair<string, string>> seen;
    std::vector<std::pair<VLPhysWeaponData*, float>> sharedScalings;
    // The first class means first by name in the map, not in the file. Say a has scale 1, b and c
    // scale 2, and the three name one weapon: the shared weapon stays as read, b and c get copies
    // scaled by 2. If a had 2 and b had 1, b would get an unscaled copy and the shared weapon
    // would be scaled at the end.
    for (const auto& [name, pClass] : allClasses)
    {
        const float scale = pClass->importScale();
        for (const string& weapon : pClass->weaponNames())
        {
            VLPhysWeaponData* pWeapon = tables.weaponData(weapon);
            if (pWeapon == nullptr || !seen.emplace(name, weapon).second)
                continue;
            const auto [it, first] = sharedScales.emplace(weapon, scale);
            if (first)
            {
                if (scale != 1.0f)
                    sharedScalings.emplace_back(pWeapon, scale);
            }
            else if (it->second != scale)
            {
                auto pCopy = std::make_unique<VLPhysWeaponData>(*pWeapon);
                if (scale != 1.0f)
                    pCopy->scale(scale);
                classWeapons.emplace(std::make_pair(name, weapon), std::move(pCopy));
            }
        }
        pClass->impl().healthBarLength *= scale;
    }
    // After the copies, which are taken as read.
    for (const auto& [pWeapon, scale] : sharedScalings)
        pWeapon->scale(scale);
}

// The class maps point into owned, so they are emptied before it. The observers stay registered,
// since reload() still has to tell them.
void VLPhysIDataParserImpl::clear()
{
    clearBodyTypes();
    registered.clear();
    classWeapons.clear();
    allClasses.clear();
    mobileClasses.clear();
    immobileClasses.clear();
    wizardClasses.clear();
    owned.clear();
    // Statistics go too, so a reload takes the file's values again.
    statistics.clear();
    tables.clear();
}

VLPhysDataParser& VLPhysDataParser::instance()
{
    // Built on the first call, which reads the files inside the constructor. Code that runs during
    // that reading must not call instance() itself, as entering the initialisation of a static
    // again is undefined.
    static VLPhysDataParser parser(SysPathName("data/parmdata.dat"), SysPathName("data/popshapes.dat"));
    return parser;
}

VLPhysDataParser::VLPhysDataParser(const SysPathName& parmData, const SysPathName& popShapes)
    : pImpl_(std::make_unique<VLPhysIDataParserImpl>(parmData, popShapes))
{
}

VLPhysDataParser::~VLPhysDataParser()
{
    // Besides its own tables this empties the body types, which live outside the parser.
    pImpl_->clear();
}

const VLPhysObjectData* VLPhysDataParser::objectData(std::string_view name) const
{
    return find(pImpl_->allClasses, name);
}

const VLPhysMobileObjectData* VLPhysDataParser::mobileObjectData(std::string_view name) const
{
    return find(pImpl_->mobileClasses, name);
}

const VLPhysImmobileObjectData* VLPhysDataParser::immobileObjectData(std::string_view name) const
{
    return find(pImpl_->immobileClasses, name);
}

const VLPhysWizardObjectData* VLPhysDataParser::wizardObjectData(std::string_view name) const
{
    return find(pImpl_->wizardClasses, name);
}

const VLPhysClassStatistics* VLPhysDataParser::classStatistics(std::string_view name) const
{
    const auto it = pImpl_->statistics.find(name);
    return it == pImpl_->statistics.end() ? nullptr : &it->second;
}

const VLPhysWeaponData* VLPhysDataParser::weaponData(std::string_view name) const
{
    return std::as_const(pImpl_->tables).weaponData(name);
}

const VLPhysWeaponData* VLPhysDataParser::weaponData(std::string_view className, std::string_view weaponName) const
{
    const auto it = pImpl_->classWeapons.find(std::make_pair(string(className), string(weaponName)));
    return it != pImpl_->classWeapons.end() ? it->second.get() : weaponData(weaponName);
}

bool VLPhysDataParser::hasClass(std::string_view name) const
{
    return hasMobileClass(name) || hasImmobileClass(name);
}

bool VLPhysDataParser::hasMobileClass(std::string_view name) const
{
    return pImpl_->mobileClasses.contains(name);
}

bool VLPhysDataParser::hasImmobileClass(std::string_view name) const
{
    return pImpl_->immobileClasses.contains(name);
}

const VLPhysGeneralData& VLPhysDataParser::generalData() const
{
    return pImpl_->tables.generalData();
}

const std::vector<VLPhysDataParser::Registration>& VLPhysDataParser::registeredClasses() const
{
    return pImpl_->registered;
}

std::vector<const VLPhysObjectData*> VLPhysDataParser::classesInRegistrationOrder() const
{
    std::vector<const VLPhysObjectData*> classes;
    for (const auto& [kind, name] : pImpl_->registered)
    {
        const VLPhysObjectData* pClass = objectData(name);
        if (pClass != nullptr && std::find(classes.begin(), classes.end(), pClass) == classes.end())
            classes.push_back(pClass);
    }
    return classes;
}

const NavShapeTable& VLPhysDataParser::popShapes() const
{
    return pImpl_->tables.popShapes();
}

std::size_t VLPhysDataParser::nWeapons() const
{
    return pImpl_->tables.nWeapons();
}

bool VLPhysDataParser::readOk() const
{
    return pImpl_->readOk;
}

const std::vector<std::pair<string, string>>& VLPhysDataParser::pendingUseModels() const
{
    return pImpl_->useModels;
}

void VLPhysDataParser::applyUseModels()
{
    W4dEntityRepository& repository = W4dEntityRepository::instance();
    for (const auto& [className, modelName] : pImpl_->useModels)
        repository.alias(className, modelName);
    pImpl_->useModels.clear();
}

// Adding an observer twice has no effect, so it is told once per round and a single removal is
// enough.
void VLPhysDataParser::addObserver(VLPhysDataObserver* pObserver)
{
    auto& observers = pImpl_->observers;
    if (std::find(observers.begin(), observers.end(), pObserver) == observers.end())
        observers.push_back(pObserver);
}

void VLPhysDataParser::removeObserver(VLPhysDataObserver* pObserver)
{
    auto& observers = pImpl_->observers;
    observers.erase(std::remove(observers.begin(), observers.end(), pObserver), observers.end());
}

// An observer that another one removes during the round is still told in this round, because the
// copy holds it; it must therefore live until the round is over.
void VLPhysDataParser::notifyObservers()
{
    // A copy: an observer may leave while it is told.
    const std::vector<VLPhysDataObserver*> observers = pImpl_->observers;
    for (VLPhysDataObserver* pObserver : observers)
        pObserver->dataReloaded();
}

// Between clear() and the call of the observers, pointers taken earlier are dead, so nothing may
// use them in that time. The observers are told even when the reading failed; they have to expect
// null for a class that is gone.
void VLPhysDataParser::reload()
{
    clear();
    VLPhysIngredientDataStoreImpl::instance().reload();
    VLPhysSpellDataStoreImpl::instance().reload();
    VLPhysExperienceDataImpl::instance().reload();
    pImpl_->read();
    pImpl_->tables.loadPopShapes(pImpl_->popShapesPath);
    notifyObservers();
}

void VLPhysDataParser::clear()
{
    pImpl_->clear();
}

std::ostream& operator<<(std::ostream& out, const VLPhysDataParser& parser)
{
    out << "VLPhysDataParser start" << std::endl;
    // In the order the classes were read, without the refused and repeated ones.
    for (const auto& pClass : parser.pImpl_->owned)
        out << *pClass;
    return out << "VLPhysDataParser end" << std::endl;
}
