/*
 * Pairs a service provider's GUID with its name; the record holds its own copies of both and
 * offers no setters, just readers and a printer.
 */
#pragma once
// NetConnectionData: one offered service provider.

#include "containers/string.hpp"
#include "network/guid.hpp"

#include <iosfwd>

class NetConnectionData
{
public:
    NetConnectionData(const NetGuid& provider, const string& name) : provider_(provider), name_(name) {}
    const NetGuid& provider() const { return provider_; }
    const string& name() const { return name_; }

    friend std::ostream& operator<<(std::ostream& out, const NetConnectionData& data);

private:
    NetGuid provider_;
    string name_;
};
