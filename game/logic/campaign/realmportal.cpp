/*
 * Reads, saves, loads and prints a realm portal, and tracks its visibility in two places. The
 * visible_ flag records that the portal has been shown; the variable in the realm variables says
 * whether it should be showing now, and other code can change it there. VLLogRealmPortal::create
 * parses the block and makes that variable, while loading instead finds it again among those
 * already read. becomeVisible brings the two into agreement.
 */
#include "game/logic/campaign/realmportal.hpp"

#include "game/logic/campaign/impl/reading.hpp"
#include "game/logic/campaign/impl/realmportalimpl.hpp"
#include "game/logic/scenario/impl/ownedbody.hpp"

#include "game/data/blockparser.hpp"
#include "simulation/metavariable.hpp"
#include "simulation/variableholder.hpp"
#include "utility/linetokeniser.hpp"

#include <ostream>

bool VLLogRealmPortalImpl::read(UtlLineTokeniser& tokeniser, SimVariableHolder* pRealmVariables,
                                const string& prefix)
{
    if (!vlLogCheckNamedHeader(tokeniser))
        return false;
    name_ = tokeniser.tokens()[1];
    double distance = 0.0;
    bool aboutToBecomeVisible = false;
    VLPhysBlockParser parser(tokeniser, false);
    parser.addRequiredDouble("trigger_distance", &distance);
    parser.addRequiredBool("visible", &visible_);
    parser.addRequiredString("destination_realm", &destinationRealm_);
    parser.addRequiredString("destination_realm_portal", &destinationRealmPortal_);
    parser.addBool("about_to_become_visible", &aboutToBecomeVisible, false);
    parser.parse();
    if (!parser.allRequiredFound())
        return false;
    triggerDistance_ = static_cast<float>(distance);
    // Written as a negation so that NaN is refused along with zero and negative distances. The
    // test comes after the narrowing, so 1e-60, above 0 as a double but 0 as a float, is refused
    // too.
    if (!(triggerDistance_ > 0.0f))
        return false;
    // Made after the last check, so a refused block adds nothing to the holder. With visible false
    // and about_to_become_visible true, the flag stays false but the variable starts at 1:
    // isVisible() is false and isVisibleNow() true until becomeVisible() is called.
    pVisibleVariable_ = new SimMetaVariable(prefix + name_ + "_visible", visible_ || aboutToBecomeVisible ? 1 : 0);
    pRealmVariables->add(pVisibleVariable_);
    return true;
}

bool VLLogRealmPortalImpl::variablesHeldBy(const SimVariableHolder& holder) const
{
    return holder.holds(pVisibleVariable_);
}

void perWrite(PerOstream& out, const VLLogRealmPortalImpl& portal)
{
    // perRead must take these fields in the same order.
    out << portal.name_ << portal.visible_ << portal.destinationRealm_ << portal.destinationRealmPortal_;
    out << static_cast<const SimMetaVariable*>(portal.pVisibleVariable_);
    out << portal.triggerDistance_;
}

void perRead(PerIstream& in, VLLogRealmPortalImpl& portal)
{
    in >> portal.name_ >> portal.visible_ >> portal.destinationRealm_ >> portal.destinationRealmPortal_;
    // Null when the stream has failed, so isVisibleNow() and becomeVisible(), which dereference
    // it, need a load that succeeded.
    portal.pVisibleVariable_ = vlLogReadVariableReference(in);
    in >> portal.triggerDistance_;
}

VLLogRealmPortal::VLLogRealmPortal() : pImpl_(new VLLogRealmPortalImpl) {}

VLLogRealmPortal::VLLogRealmPortal(PerConstructor) : pImpl_(nullptr) {}

VLLogRealmPortal::~VLLogRealmPortal()
{
    // The variable is left alone, as it belongs to the holder.
    delete pImpl_;
}

bool VLLogRealmPortal::create(std::unique_ptr<VLLogRealmPortal>* pHolder, UtlLineTokeniser& tokeniser,
                              SimVariableHolder* pRealmVariables, const string& prefix)
{
    *pHolder = std::make_unique<VLLogRealmPortal>();
    if (!(*pHolder)->pImpl_->read(tokeniser, pRealmVariables, prefix))
        pHolder->reset();
    return *pHolder != nullptr;
}

const string& VLLogRealmPortal::name() const
{
    return pImpl_->name_;
}

const string& VLLogRealmPortal::destinationRealm() const
{
    return pImpl_->destinationRealm_;
}

const string& VLLogRealmPortal::destinationRealmPortal() const
{
    return pImpl_->destinationRealmPortal_;
}

float VLLogRealmPortal::triggerDistance() const
{
    return pImpl_->triggerDistance_;
}

bool VLLogRealmPortal::isVisible() const
{
    return pImpl_->visible_;
}

bool VLLogRealmPortal::isVisibleNow() const
{
    return pImpl_->pVisibleVariable_->value() != 0;
}

void VLLogRealmPortal::becomeVisible()
{
    pImpl_->visible_ = true;
    // Written only when it is 0, so another non-zero value, say 2, is kept.
    if (pImpl_->pVisibleVariable_->value() == 0)
        pImpl_->pVisibleVariable_->value(1);
}

void perWrite(PerOstream& out, const VLLogRealmPortal& portal)
{
    out << static_cast<const VLLogRealmPortalImpl*>(portal.pImpl_);
}

void perRead(PerIstream& in, VLLogRealmPortal& portal)
{
    vlLogReadOwnedBody(in, portal.pImpl_, "VLLogRealmPortal: the portal's contents are missing");
}

std::ostream& operator<<(std::ostream& out, const VLLogRealmPortal& portal)
{
    out << "VLLogRealmPortal: name " << portal.name() << ", destination [" << portal.destinationRealm() << ", "
        << portal.destinationRealmPortal() << "], trigger_distance " << portal.triggerDistance() << ", ";
    // The variable is consulted only for a portal not yet shown; once visible_ is set, the print
    // says "visible" even if the variable has gone back to 0.
    if (portal.isVisible())
        out << "visible";
    else
        out << "invisible " << (portal.isVisibleNow() ? "(wants to become visible)" : "(wants to remain invisible)");
    return out << std::endl;
}
