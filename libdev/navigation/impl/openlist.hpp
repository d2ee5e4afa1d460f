#pragma once
// The open lists of the beacon searches: beacons in ascending order of a key (f for routes, the
// cost for exits). A beacon goes before the first one whose key is at least its own.

#include "navigation/beacon.hpp"

#include "containers/list.hpp"

template <typename Key>
void navOpenListInsert(ctl_list<NavBeacon*>& open, NavBeacon* pBeacon, Key key)
{
    auto at = open.begin();
    while (at != open.end() && key(**at) < key(*pBeacon))
        ++at;
    open.insert(at, pBeacon);
    pBeacon->state = NavBeacon::OPEN;
}

// After the beacon's key fell: it moves forward to its place when that lies before it.
template <typename Key>
void navOpenListMoveForward(ctl_list<NavBeacon*>& open, NavBeacon* pBeacon, Key key)
{
    auto place = open.begin();
    while (place != open.end() && *place != pBeacon && key(**place) < key(*pBeacon))
        ++place;
    if (place == open.end() || *place == pBeacon)
        return;
    for (auto at = place; at != open.end(); ++at)
        if (*at == pBeacon)
        {
            open.splice(place, open, at);
            return;
        }
}

// Whether pBeacon stands on pFrom's parent chain (pFrom included): taking pFrom as its parent
// would close a cycle.
inline bool navIsOnParentChain(const NavBeacon* pBeacon, const NavBeacon* pFrom)
{
    for (const NavBeacon* pUp = pFrom; pUp; pUp = pUp->parent)
        if (pUp == pBeacon)
            return true;
    return false;
}
