#pragma once
// W4dLocalLightList: the lights that an entity's or a domain's subtree carries. The render pass
// switches the list on around the subtree and off after it.

#include "containers/pvector.hpp"

class PerIstream;
class PerOstream;
class W4dEntity;
class W4dLight;

class W4dLocalLightList
{
public:
    using Lights = ctl_pvector<W4dLight>;

    W4dLocalLightList();
    static const char* perClassName() { return "W4dLocalLightList"; }
    friend void perWrite(PerOstream&, const W4dLocalLightList&);
    friend void perRead(PerIstream&, W4dLocalLightList&);
    W4dLocalLightList(const W4dLocalLightList&) = delete;
    W4dLocalLightList& operator=(const W4dLocalLightList&) = delete;
    virtual ~W4dLocalLightList() = default;

    void add(W4dLight* pLight);
    // Nothing when the light is not there.
    void remove(W4dLight* pLight);
    // In order: each light on when it is visible in its tree, otherwise off.
    void switchOn();
    // Each light off, last first.
    void switchOff();
    // Every light stops lighting the owner.
    void clear(W4dEntity& owner);

    const Lights& lights() const { return lights_; }
    bool empty() const { return lights_.empty(); }

private:
    Lights lights_;
};
