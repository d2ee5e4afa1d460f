/*
 * Stores a session's details in an implementation object that the constructor fills and the
 * accessors read. The accessors return references into that object, so a caller must not keep one
 * past the session's life.
 */
#include "network/isession.hpp"

#include <ostream>

NetISession::NetISession(const string& name, const NetGuid& instance, const NetGuid& application, Address pHost,
                         Address pDevice)
    : pImpl_(std::make_unique<NetISessionImpl>())
{
    pImpl_->name_ = name;
    pImpl_->instance_ = instance;
    pImpl_->application_ = application;
    // The address pointers are taken by value and moved, so the session shares ownership without
    // an extra reference count change.
    pImpl_->pHost_ = std::move(pHost);
    pImpl_->pDevice_ = std::move(pDevice);
}

NetISession::~NetISession() = default;

const string& NetISession::name() const { return pImpl_->name_; }
const NetGuid& NetISession::instance() const { return pImpl_->instance_; }
const NetGuid& NetISession::application() const { return pImpl_->application_; }
const NetISession::Address& NetISession::hostAddress() const { return pImpl_->pHost_; }
const NetISession::Address& NetISession::deviceAddress() const { return pImpl_->pDevice_; }

std::ostream& operator<<(std::ostream& out, const NetISession& s)
{
    // A const void* makes the stream print the address itself; the nested block below shows the
    // implementation's own address.
    const void* pAddress = &s;
    return out << "NetISession " << pAddress << " start\n" << *s.pImpl_ << "NetISession " << pAddress << " end\n";
}

std::ostream& operator<<(std::ostream& out, const NetISessionImpl& impl)
{
    const void* pAddress = &impl;
    out << "NetISessionImpl " << pAddress << " start\n";
    out << impl.name_ << " ";
    netPrintGuid(out, impl.instance_) << " ";
    netPrintGuid(out, impl.application_) << "\n";
    return out << "NetISessionImpl " << pAddress << " end\n";
}
