/*
 * Holds what the session knows of one player; ping and the host flag have setters, while name, id
 * and the local flag have none.
 */
#pragma once
// One player of the session: two records are equal when their ids are.

#include "containers/string.hpp"

#include <cstdint>
#include <iosfwd>

class NetPlayerInfo
{
public:
    NetPlayerInfo() = default;
    NetPlayerInfo(const string& name, std::uint32_t id, double ping, bool local, bool host);

    const string& name() const { return name_; }
    std::uint32_t id() const { return id_; }
    double ping() const { return ping_; }
    bool isLocal() const { return local_; }
    bool isHost() const { return host_; }
    void ping(double seconds) { ping_ = seconds; }
    void isHost(bool host) { host_ = host; }

    // Ping and host flag take no part, so a record still matches an older copy of itself after
    // either has changed.
    friend bool operator==(const NetPlayerInfo& a, const NetPlayerInfo& b) { return a.id_ == b.id_; }
    friend std::ostream& operator<<(std::ostream& out, const NetPlayerInfo& player);

private:
    string name_;
    std::uint32_t id_ = 0;
    double ping_ = 0.0;
    bool local_ = false;
    bool host_ = false;
};
