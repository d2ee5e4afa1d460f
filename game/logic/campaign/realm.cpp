/*
 * Reads a realm's block, keeps the result, and saves, loads and prints it. VLLogRealm::create
 * makes a realm and has its implementation parse the block; for nested lines the parser calls back
 * into readChild, which builds a portal or region and stores it by name. The children put their
 * variables into the holder passed to create and keep plain pointers to them, so that holder must
 * outlive the realm's use. A realm made for loading has no implementation until perRead supplies
 * one, and its accessors must wait for that.
 */
#include "game/logic/campaign/realm.hpp"

#include "game/logic/actors/modelsetfile.hpp"
#include "game/logic/campaign/impl/realmimpl.hpp"
#include "game/logic/campaign/impl/realmportalimpl.hpp"
#include "game/logic/campaign/impl/regionimpl.hpp"
#include "game/logic/campaign/realmportal.hpp"
#include "game/logic/campaign/region.hpp"
#include "game/logic/scenario/impl/ownedbody.hpp"

#include "game/data/blockparser.hpp"
#include "game/data/stringidtable.hpp"
#include "gui/resourcestring.hpp"
#include "system/metafile.hpp"
#include "utility/linetokeniser.hpp"

#include <cassert>
#include <ostream>

VLLogRealmImpl::VLLogRealmImpl() = default;

VLLogRealmImpl::VLLogRealmImpl(PerConstructor) {}

// Defined here because destroying the maps needs the complete portal and region types, which the
// header only forward-declares.
VLLogRealmImpl::~VLLogRealmImpl() = default;

template <class Child>
void VLLogRealmImpl::readChild(UtlLineTokeniser& tokeniser, const char* keyword, VLLogChildren<Child>& children)
{
    // Written in another case, the line is passed over.
    if (tokeniser.tokens()[0] != keyword)
        return;
    std::unique_ptr<Child> child;
    // The realm's name and an underscore go in front of the child's variables: portal North in
    // realm Elbe gets Elbe_North_visible. A refused child is passed over and does not refuse the
    // realm.
    if (!Child::create(&child, tokeniser, pRealmVariables_, name_ + "_"))
        return;
    const string childName = child->name();
    // Both maps are searched, so a region cannot take the name of a portal either; the first one
    // defined stays.
    if (hasRealmPortalOrRegion(childName))
        vlLogReportBlockError(tokeniser, "'" + name_ + "' realm: '" + childName + "' portal or region already defined.");
    else
        children.emplace(childName, std::move(child));
}

bool VLLogRealmImpl::read(UtlLineTokeniser& tokeniser, SimVariableHolder* pRealmVariables)
{
    if (!vlLogCheckNamedHeader(tokeniser))
        return false;
    name_ = tokeniser.tokens()[1];
    // Set before parsing, like name_, because the nested handlers reach both through this object.
    pRealmVariables_ = pRealmVariables;
    string displayName;
    string modelsPath;
    string planetPath;
    VLLogBlockHandler portalHandler([this](UtlLineTokeniser& line) { readChild(line, "realm_portal", realmPortals_); });
    VLLogBlockHandler regionHandler([this](UtlLineTokeniser& line) { readChild(line, "region", regions_); });
    VLPhysBlockParser parser(tokeniser, false);
    parser.addRequiredString("display_string_id", &displayName);
    parser.addRequiredString("models_bin_file", &modelsPath);
    parser.addRequiredString("planet_psf_file", &planetPath);
    parser.addCustom("realm_portal", &portalHandler);
    parser.addCustom("region", &regionHandler);
    parser.parse();
    // The holder is lent for the parse alone; no later method of this object uses it.
    pRealmVariables_ = nullptr;
    if (!parser.allRequiredFound())
        return false;

    modelsFile_ = SysPathName(modelsPath);
    planetFile_ = SysPathName(planetPath);
    displayStringId_ = VLPhysStringIdTable::instance().id(displayName);
    if (SysMetaFile::useMetaFile())
        return true;
    // The block gives a models path, but the file looked for is the model-set file named after it.
    // If that or the planet file is absent, the realm is refused although its block was complete.
    SysPathName modelSetFile;
    modelSetFileName(&modelSetFile, modelsFile_);
    return modelSetFile.existsAsFile() && planetFile_.existsAsFile();
}

// Stops at the first portal or region with a variable outside the holder; a realm without children
// passes.
bool VLLogRealmImpl::variablesHeldBy(const SimVariableHolder& holder) const
{
    for (const auto& entry : realmPortals_)
        if (!entry.second->impl().variablesHeldBy(holder))
            return false;
    for (const auto& entry : regions_)
        if (!entry.second->impl().variablesHeldBy(holder))
            return false;
    return true;
}

bool VLLogRealmImpl::hasRealmPortalOrRegion(const string& name) const
{
    return realmPortals_.count(name) != 0 || regions_.count(name) != 0;
}

void perWrite(PerOstream& out, const VLLogRealmImpl& realm)
{
    // perRead takes the fields in this order and the id as a long, so a change here needs the same
    // change there.
    out << realm.name_ << static_cast<long>(realm.displayStringId_) << realm.modelsFile_ << realm.planetFile_;
    vlLogWriteChildren(out, realm.realmPortals_);
    vlLogWriteChildren(out, realm.regions_);
}

void perRead(PerIstream& in, VLLogRealmImpl& realm)
{
    long displayId = 0;
    in >> realm.name_ >> displayId >> realm.modelsFile_ >> realm.planetFile_;
    // The saved value began as a 32-bit id, so narrowing the long gives it back unchanged.
    realm.displayStringId_ = static_cast<std::int32_t>(displayId);
    vlLogReadChildren(in, realm.realmPortals_, "realm portal count");
    vlLogReadChildren(in, realm.regions_, "region count");
    // A failed region read empties its own map, but the portals were read before it; dropping them
    // too leaves the realm with no children after a failure.
    if (in.failed())
        realm.realmPortals_.clear();
}

VLLogRealm::VLLogRealm() : pImpl_(new VLLogRealmImpl) {}

VLLogRealm::VLLogRealm(PerConstructor) : pImpl_(nullptr) {}

VLLogRealm::~VLLogRealm()
{
    // The pointer may still be null if no load filled it, and deleting null does nothing.
    delete pImpl_;
}

bool VLLogRealm::create(std::unique_ptr<VLLogRealm>* pHolder, UtlLineTokeniser& tokeniser,
                        SimVariableHolder* pRealmVariables)
{
    *pHolder = std::make_unique<VLLogRealm>();
    if (!(*pHolder)->pImpl_->read(tokeniser, pRealmVariables))
        pHolder->reset();
    return *pHolder != nullptr;
}

const string& VLLogRealm::name() const
{
    return pImpl_->name_;
}

std::int32_t VLLogRealm::displayStringId() const
{
    return pImpl_->displayStringId_;
}

const SysPathName& VLLogRealm::modelsFile() const
{
    return pImpl_->modelsFile_;
}

const SysPathName& VLLogRealm::planetFile() const
{
    return pImpl_->planetFile_;
}

bool VLLogRealm::hasRegion(const string& name) const
{
    return pImpl_->regions_.count(name) != 0;
}

bool VLLogRealm::hasRealmPortal(const string& name) const
{
    return pImpl_->realmPortals_.count(name) != 0;
}

bool VLLogRealm::hasRealmPortalOrRegion(const string& name) const
{
    return pImpl_->hasRealmPortalOrRegion(name);
}

VLLogRegion& VLLogRealm::region(const string& name)
{
    const auto found = pImpl_->regions_.find(name);
    // With NDEBUG defined the assert is gone and an unknown name would dereference end(), so ask
    // hasRegion first.
    assert(found != pImpl_->regions_.end());
    return *found->second;
}

const VLLogRegion& VLLogRealm::region(const string& name) const
{
    // Shares the lookup of the other overload, which changes nothing in the realm.
    return const_cast<VLLogRealm*>(this)->region(name);
}

VLLogRealmPortal& VLLogRealm::realmPortal(const string& name)
{
    const auto found = pImpl_->realmPortals_.find(name);
    // The same precondition as for regions: ask hasRealmPortal first.
    assert(found != pImpl_->realmPortals_.end());
    return *found->second;
}

const VLLogRealmPortal& VLLogRealm::realmPortal(const string& name) const
{
    return const_cast<VLLogRealm*>(this)->realmPortal(name);
}

void perWrite(PerOstream& out, const VLLogRealm& realm)
{
    out << static_cast<const VLLogRealmImpl*>(realm.pImpl_);
}

void perRead(PerIstream& in, VLLogRealm& realm)
{
    vlLogReadOwnedBody(in, realm.pImpl_, "VLLogRealm: the realm's contents are missing");
}

std::ostream& operator<<(std::ostream& out, const VLLogRealm& realm)
{
    out << "VLLogRealm: name " << realm.name() << ", display \""
        << GuiResourceString(static_cast<std::uint32_t>(realm.displayStringId())).text() << "\", models "
        << realm.modelsFile() << ", planet " << realm.planetFile() << std::endl;
    for (const auto& entry : realm.impl().realmPortals_)
        out << "  " << *entry.second;
    for (const auto& entry : realm.impl().regions_)
        out << "  " << *entry.second;
    return out;
}
