/*
 * Builds a player record from its five values and prints them all on one line, with no line break
 * at the end.
 */
#include "network/playerinfo.hpp"

#include <ostream>

NetPlayerInfo::NetPlayerInfo(const string& name, std::uint32_t id, double ping, bool local, bool host)
    : name_(name), id_(id), ping_(ping), local_(local), host_(host)
{
}

std::ostream& operator<<(std::ostream& out, const NetPlayerInfo& p)
{
    return out << "NetPlayerInfo " << p.id_ << " " << p.name_ << " ping " << p.ping_ << " local " << p.local_
               << " host " << p.host_;
}
