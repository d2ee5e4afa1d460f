#pragma once
// NetISession: a session found by the search, or the one hosted or joined: its name, instance and
// application GUIDs and the addresses to connect through (shared with the entry).

#include "containers/string.hpp"
#include "network/guid.hpp"

#include <iosfwd>
#include <memory>

class NetISessionImpl;

class NetISession
{
public:
    using Address = std::shared_ptr<platform::session::Address>;
    NetISession(const string& name, const NetGuid& instance, const NetGuid& application, Address pHost,
                Address pDevice);
    ~NetISession();
    NetISession(const NetISession&) = delete;
    NetISession& operator=(const NetISession&) = delete;

    const string& name() const;
    const NetGuid& instance() const;
    const NetGuid& application() const;
    const Address& hostAddress() const;
    const Address& deviceAddress() const;

    friend std::ostream& operator<<(std::ostream& out, const NetISession& session);

private:
    std::unique_ptr<NetISessionImpl> pImpl_;
};

class NetISessionImpl
{
public:
    string name_;
    NetGuid instance_;
    NetGuid application_;
    NetISession::Address pHost_;
    NetISession::Address pDevice_;

    friend std::ostream& operator<<(std::ostream& out, const NetISessionImpl& impl);
};
