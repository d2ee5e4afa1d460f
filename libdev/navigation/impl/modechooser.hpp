#pragma once
// NavModeChooser: the automatic choice between walking and the two flight modes of a body that
// can fly. A mode held from outside stops it deciding; a reset makes a decision due at once.

#include "navigation/bodystate.hpp"

class NavMobileActorImpl;

class NavModeChooser
{
public:
    static constexpr double neverDecided = -100.0;

    NavModeChooser(NavMobileActorImpl* pBody, NavMotionMode mode) : pBody_(pBody), mode_(mode) {}

    void reset() { lastDecision_ = neverDecided; }
    void decided(double worldTime) { lastDecision_ = worldTime; }
    double lastDecision() const { return lastDecision_; }
    NavMobileActorImpl& body() const { return *pBody_; }
    NavMotionMode mode() const { return mode_; }
    void mode(NavMotionMode chosen) { mode_ = chosen; }
    bool held() const { return held_; }
    void held(bool hold) { held_ = hold; }

private:
    double lastDecision_ = neverDecided;
    NavMobileActorImpl* pBody_;
    NavMotionMode mode_;
    bool held_ = false;
};
