/*
 * Builds a campaign's realms from block text or from a saved stream and finds them by name. The
 * outer class forwards to an implementation it owns, which keeps the realms beside the variables
 * they read. That dependence sets the order throughout: variables are written and read before the
 * realms, and the realms are destroyed first.
 */
#include "game/logic/campaign/worldofrealms.hpp"

#include "game/logic/campaign/impl/realmimpl.hpp"
#include "game/logic/campaign/impl/worldofrealmsimpl.hpp"
#include "game/logic/campaign/realm.hpp"
#include "game/logic/scenario/impl/ownedbody.hpp"

#include "game/data/blockparser.hpp"
#include "utility/linetokeniser.hpp"
#include "utility/tokeniserparser.hpp"

#include <cassert>
#include <ostream>

VLLogWorldOfRealmsImpl::VLLogWorldOfRealmsImpl() = default;

VLLogWorldOfRealmsImpl::VLLogWorldOfRealmsImpl(PerConstructor) {}

// The realms go before the variables they read.
VLLogWorldOfRealmsImpl::~VLLogWorldOfRealmsImpl()
{
    realms_.clear();
}

void VLLogWorldOfRealmsImpl::read(UtlLineTokeniser& tokeniser)
{
    UtlTokeniserParser check;
    // The keyword must stand alone on its line. With anything after it the world is still built
    // but holds no realms, and the block stays unread.
    if (!check.checkItemCount(tokeniser, 1, 1))
        return;
    VLLogBlockHandler realmHandler([this](UtlLineTokeniser& line) {
        std::unique_ptr<VLLogRealm> realm;
        if (!VLLogRealm::create(&realm, line, &realmVariables_))
            return;
        // A copy, because the realm itself is moved into the map below. When the name is taken,
        // the new realm is destroyed here and the first stays.
        const string name = realm->name();
        if (realms_.count(name) != 0)
            vlLogReportBlockError(line, "'" + name + "' realm already defined.");
        else
            realms_.emplace(name, std::move(realm));
    });
    VLPhysBlockParser parser(tokeniser, false);
    parser.addCustom("realm", &realmHandler);
    parser.parse();
}

void perWrite(PerOstream& out, const VLLogWorldOfRealmsImpl& world)
{
    out << world.realmVariables_;
    vlLogWriteChildren(out, world.realms_);
}

void perRead(PerIstream& in, VLLogWorldOfRealmsImpl& world)
{
    world.realms_.clear();
    in >> world.realmVariables_;
    vlLogReadChildren(in, world.realms_, "realm count");
    if (in.failed())
        return;
    // A restored realm must use variables of this very world, since those are the ones scripts
    // change. One mismatch fails the stream and drops every realm, so no half-valid world remains.
    for (const auto& entry : world.realms_)
        if (!entry.second->impl().variablesHeldBy(world.realmVariables_))
        {
            in.fail("VLLogWorldOfRealmsImpl: a region or realm portal names a variable of no realm variables");
            world.realms_.clear();
            return;
        }
}

VLLogWorldOfRealms::VLLogWorldOfRealms(UtlLineTokeniser& tokeniser) : pImpl_(new VLLogWorldOfRealmsImpl)
{
    pImpl_->read(tokeniser);
}

// Holds no implementation until perRead supplies one; lookups before that have nothing to look in.
VLLogWorldOfRealms::VLLogWorldOfRealms(PerConstructor) : pImpl_(nullptr) {}

VLLogWorldOfRealms::~VLLogWorldOfRealms()
{
    delete pImpl_;
}

const char* VLLogWorldOfRealms::campaignKeyword()
{
    return "realms";
}

bool VLLogWorldOfRealms::hasRealm(const string& name) const
{
    return pImpl_->realms_.count(name) != 0;
}

VLLogRealm& VLLogWorldOfRealms::realm(const string& name)
{
    const auto found = pImpl_->realms_.find(name);
    assert(found != pImpl_->realms_.end());
    return *found->second;
}

const VLLogRealm& VLLogWorldOfRealms::realm(const string& name) const
{
    // The overload called only searches the map, so casting const away changes nothing in the
    // world.
    return const_cast<VLLogWorldOfRealms*>(this)->realm(name);
}

void perWrite(PerOstream& out, const VLLogWorldOfRealms& world)
{
    out << static_cast<const VLLogWorldOfRealmsImpl*>(world.pImpl_);
}

void perRead(PerIstream& in, VLLogWorldOfRealms& world)
{
    vlLogReadOwnedBody(in, world.pImpl_, "VLLogWorldOfRealms: the world's contents are missing");
}

std::ostream& operator<<(std::ostream& out, const VLLogWorldOfRealms& world)
{
    out << "VLLogWorldOfRealms..." << std::endl << std::endl;
    out << "Realm Variables..." << std::endl;
    world.pImpl_->realmVariables_.print(out);
    out << "Realms..." << std::endl;
    for (const auto& entry : world.pImpl_->realms_)
        out << *entry.second;
    return out;
}
