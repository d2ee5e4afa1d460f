/*
 * Reads, saves, loads and prints a region, whose changing state lives mostly in four variables of
 * the realm variables. VLLogRegion::create parses the block, collecting region portals through a
 * callback, and then makes the variables from the values read. The scenario, locked and complete
 * answers come straight from those variables, so a change made in the holder shows at once.
 * Visibility has a flag as well: the flag records that the region has been shown, the variable
 * that it should be showing. Loading finds the variables again among those already read, so the
 * holder must come first in the stream.
 */
#include "game/logic/campaign/region.hpp"

#include "game/logic/campaign/impl/reading.hpp"
#include "game/logic/campaign/impl/regionimpl.hpp"
#include "game/logic/campaign/regionportal.hpp"
#include "game/logic/scenario/impl/ownedbody.hpp"

#include "game/data/blockparser.hpp"
#include "game/data/stringidtable.hpp"
#include "gui/resourcestring.hpp"
#include "simulation/metavariable.hpp"
#include "simulation/variableholder.hpp"
#include "utility/linetokeniser.hpp"

#include <cassert>
#include <ostream>

VLLogRegionImpl::VLLogRegionImpl() = default;

VLLogRegionImpl::VLLogRegionImpl(PerConstructor) {}

// Defined here, where VLLogRegionPortal is complete, because destroying the map deletes the
// portals.
VLLogRegionImpl::~VLLogRegionImpl() = default;

bool VLLogRegionImpl::read(UtlLineTokeniser& tokeniser, SimVariableHolder* pRealmVariables, const string& prefix)
{
    if (!vlLogCheckNamedHeader(tokeniser))
        return false;
    name_ = tokeniser.tokens()[1];
    string scenario;
    string displayName;
    string descriptionName;
    bool locked = false;
    bool complete = false;
    bool aboutToBecomeVisible = false;
    // Runs during parser.parse() for each region_portal line. A portal that cannot be read is
    // passed over, and the region itself can still succeed.
    auto readPortal = [this](UtlLineTokeniser& line) {
        std::unique_ptr<VLLogRegionPortal> portal;
        if (!VLLogRegionPortal::create(&portal, line))
            return;
        const string name = portal->name();
        // The first portal of a name stays; the later one is reported and destroyed when the
        // callback returns.
        if (regionPortals_.count(name) != 0)
            vlLogReportBlockError(line, "'" + name + "' region portal already defined.");
        else
            regionPortals_.emplace(name, std::move(portal));
    };
    VLLogBlockHandler portalHandler(readPortal);
    VLPhysBlockParser parser(tokeniser, false);
    parser.addRequiredString("scenario", &scenario);
    parser.addRequiredBool("visible", &visible_);
    parser.addRequiredBool("locked", &locked);
    parser.addRequiredString("display_string_id", &displayName);
    parser.addRequiredString("description_string_id", &descriptionName);
    parser.addBool("complete", &complete, false);
    parser.addBool("about_to_become_visible", &aboutToBecomeVisible, false);
    parser.addCustom("region_portal", &portalHandler);
    parser.parse();
    if (!parser.allRequiredFound())
        return false;

    // Looked up after the required check, when both names are known to have been given.
    const VLPhysStringIdTable& ids = VLPhysStringIdTable::instance();
    displayStringId_ = ids.id(displayName);
    descriptionStringId_ = ids.id(descriptionName);
    // The prefix already ends in the underscore: "Elbe_" and region Ford give Elbe_Ford_scenario,
    // Elbe_Ford_visible, Elbe_Ford_locked and Elbe_Ford_complete.
    const string stem = prefix + name_;
    pScenario_ = new SimMetaVariable(stem + "_scenario", scenario);
    // The variable starts at 1 if either setting is true, while visible_ keeps the block's own
    // value. So visible false with about_to_become_visible true gives a region that is not yet
    // shown but wants to be.
    pVisible_ = new SimMetaVariable(stem + "_visible", visible_ || aboutToBecomeVisible ? 1 : 0);
    pLocked_ = new SimMetaVariable(stem + "_locked", locked ? 1 : 0);
    pComplete_ = new SimMetaVariable(stem + "_complete", complete ? 1 : 0);
    // Added at the very end, so a refused block leaves none of the region's own variables in the
    // holder.
    for (SimMetaVariable* pVariable : {pScenario_, pVisible_, pLocked_, pComplete_})
        pRealmVariables->add(pVariable);
    return true;
}

bool VLLogRegionImpl::variablesHeldBy(const SimVariableHolder& holder) const
{
    return holder.holds(pScenario_) && holder.holds(pVisible_) && holder.holds(pLocked_) && holder.holds(pComplete_);
}

void perWrite(PerOstream& out, const VLLogRegionImpl& region)
{
    out << region.name_ << region.visible_ << static_cast<long>(region.displayStringId_)
        << static_cast<long>(region.descriptionStringId_);
    // The order scenario, visible, locked, complete is repeated in perRead; swapping two on one
    // side would exchange their meanings in a loaded region without any error from the stream.
    for (const SimMetaVariable* pVariable : {region.pScenario_, region.pVisible_, region.pLocked_, region.pComplete_})
        out << pVariable;
    vlLogWriteChildren(out, region.regionPortals_);
}

void perRead(PerIstream& in, VLLogRegionImpl& region)
{
    long displayId = 0;
    long descriptionId = 0;
    in >> region.name_ >> region.visible_ >> displayId >> descriptionId;
    region.displayStringId_ = static_cast<std::int32_t>(displayId);
    region.descriptionStringId_ = static_cast<std::int32_t>(descriptionId);
    // Once the stream has failed, the remaining pointers become null. The accessors dereference
    // them without a check, so a region from a failed load must not be queried.
    for (SimMetaVariable** ppVariable : {&region.pScenario_, &region.pVisible_, &region.pLocked_, &region.pComplete_})
        *ppVariable = vlLogReadVariableReference(in);
    vlLogReadChildren(in, region.regionPortals_, "region portal count");
}

VLLogRegion::VLLogRegion() : pImpl_(new VLLogRegionImpl) {}

VLLogRegion::VLLogRegion(PerConstructor) : pImpl_(nullptr) {}

VLLogRegion::~VLLogRegion()
{
    // Frees the implementation and its region portals, but not the four variables, which belong to
    // the holder.
    delete pImpl_;
}

bool VLLogRegion::create(std::unique_ptr<VLLogRegion>* pHolder, UtlLineTokeniser& tokeniser,
                         SimVariableHolder* pRealmVariables, const string& prefix)
{
    *pHolder = std::make_unique<VLLogRegion>();
    if (!(*pHolder)->pImpl_->read(tokeniser, pRealmVariables, prefix))
        pHolder->reset();
    return *pHolder != nullptr;
}

const string& VLLogRegion::name() const
{
    return pImpl_->name_;
}

std::int32_t VLLogRegion::displayStringId() const
{
    return pImpl_->displayStringId_;
}

std::int32_t VLLogRegion::descriptionStringId() const
{
    return pImpl_->descriptionStringId_;
}

const string& VLLogRegion::scenario() const
{
    // There is no copy in the region: the name is asked of the variable on each call.
    return pImpl_->pScenario_->stringValue();
}

bool VLLogRegion::isVisible() const
{
    return pImpl_->visible_;
}

bool VLLogRegion::isVisibleNow() const
{
    return pImpl_->pVisible_->value() != 0;
}

bool VLLogRegion::isLocked() const
{
    // Any non-zero value counts as locked, and likewise as complete in isComplete().
    return pImpl_->pLocked_->value() != 0;
}

bool VLLogRegion::isComplete() const
{
    return pImpl_->pComplete_->value() != 0;
}

void VLLogRegion::becomeVisible()
{
    pImpl_->visible_ = true;
    // A variable that is already non-zero keeps its value, as after about_to_become_visible, where
    // it is 1 and just the flag changes.
    if (pImpl_->pVisible_->value() == 0)
        pImpl_->pVisible_->value(1);
}

bool VLLogRegion::hasRegionPortal(const string& name) const
{
    return pImpl_->regionPortals_.count(name) != 0;
}

VLLogRegionPortal& VLLogRegion::regionPortal(const string& name)
{
    const auto found = pImpl_->regionPortals_.find(name);
    // Callers must know the name exists, for example from hasRegionPortal, since the assert does
    // nothing when NDEBUG is defined.
    assert(found != pImpl_->regionPortals_.end());
    return *found->second;
}

const VLLogRegionPortal& VLLogRegion::regionPortal(const string& name) const
{
    // The other overload only searches the map, so casting const away modifies nothing.
    return const_cast<VLLogRegion*>(this)->regionPortal(name);
}

void perWrite(PerOstream& out, const VLLogRegion& region)
{
    out << static_cast<const VLLogRegionImpl*>(region.pImpl_);
}

void perRead(PerIstream& in, VLLogRegion& region)
{
    vlLogReadOwnedBody(in, region.pImpl_, "VLLogRegion: the region's contents are missing");
}

std::ostream& operator<<(std::ostream& out, const VLLogRegion& region)
{
    // The ids are signed here but unsigned for the text lookup, so a negative one would wrap: -1
    // becomes 4294967295.
    out << "VLLogRegion: name " << region.name() << ", scenario " << region.scenario() << ", display \""
        << GuiResourceString(static_cast<std::uint32_t>(region.displayStringId())).text() << "\", description \""
        << GuiResourceString(static_cast<std::uint32_t>(region.descriptionStringId())).text() << "\", ";
    // The flag decides first; the variable tells apart just the regions not shown yet.
    if (region.isVisible())
        out << "visible";
    else
        out << "invisible " << (region.isVisibleNow() ? "(wants to become visible)" : "(wants to remain invisible)");
    out << ", " << (region.isLocked() ? "locked" : "unlocked") << ", "
        << (region.isComplete() ? "complete" : "uncompleted") << std::endl;
    // The portals come out in name order, as the map keeps them, indented by four blanks to stand
    // below the region's line.
    for (const auto& entry : region.impl().regionPortals_)
        out << "    " << *entry.second;
    return out;
}
