/*
 * Keeps the data store pointer as given, without a null check, and drops the listener pointers at
 * destruction; the debug output carries no field values.
 */
#include "game/screens/core/impl/messagebrokerimpl.hpp"

#include "base/debugprint.hpp"

VLGuiMessageBrokerImpl::VLGuiMessageBrokerImpl(VLGuiMultiplayerDataStore* pDataStore) : pDataStore_(pDataStore) {}

VLGuiMessageBrokerImpl::~VLGuiMessageBrokerImpl()
{
    listeners_.clear();
}

std::ostream& operator<<(std::ostream& out, const VLGuiMessageBrokerImpl& impl)
{
    baseWriteDebugStart(out, "VLGuiMessageBrokerImpl", &impl);
    baseWriteDebugEnd(out, "VLGuiMessageBrokerImpl", &impl);
    return out;
}
