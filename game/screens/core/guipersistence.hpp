#pragma once
// VLGuiPersistence: the GUI side of a saved battle, a process-wide singleton. capture records what
// rebuilding the battle's in-game GUI needs (its game data, with the lives, died flags and times as
// the running scenario holds them, and the scenario's model-set files);
// the object is then written. On loading it is read before the logic world and restore builds a
// new battle (VLGuiIngame) from it, which the scripted GUI actions read back find through ingame.
//
// Saved under "VLGuiPersistence": the version word 267 (raw, not checked when read), the planet,
// environment and scenario paths, places of power, the reserved flag, the game type (raw), per
// race slot 0 to 8 the wizard classes, lives and died flags (three "ctl_vector"s), the seed, the
// sixteen settings words (0 to 2 signed, 3 unsigned, 4 to 7 raw, 8 to 15 signed), the two times,
// the model-set files (a "ctl_vector") and the scripted music state. A game type or difficulty out
// of range, or a per-race vector of other than nine entries, fails the read.

#include "persistence/persistence.hpp"

#include <memory>

class VLGuiIngame;
class VLGuiPersistenceImpl;
class VLLogCastOfCharacters;
class VLLogScoreSheet;

class VLGuiPersistence
{
public:
    static VLGuiPersistence& instance();
    VLGuiPersistence(const VLGuiPersistence&) = delete;
    VLGuiPersistence& operator=(const VLGuiPersistence&) = delete;

    // Records the battle's state and lets the logic gather its own for saving.
    void capture(const VLGuiIngame& battle);
    // A new battle from the recorded state, restoring (the caller owns it); the recorded model-set
    // files are loaded again, then forgotten.
    VLGuiIngame* restore(VLLogCastOfCharacters& cast, VLLogScoreSheet& sheet);
    // The battle built by the last restore; null before.
    VLGuiIngame* ingame() const;
    // Forgets the last restore's battle (deleted by its owner).
    void forgetIngame();
    // Set by capture and by a read that completed.
    bool restorable() const;

    VLGuiPersistenceImpl& impl() { return *pImpl_; }
    const VLGuiPersistenceImpl& impl() const { return *pImpl_; }

    static const char* perClassName() { return "VLGuiPersistence"; }
    const char* className() const { return perClassName(); }
    friend void perWrite(PerOstream& out, const VLGuiPersistence& persistence);
    friend void perRead(PerIstream& in, VLGuiPersistence& persistence);

private:
    VLGuiPersistence();
    ~VLGuiPersistence();

    std::unique_ptr<VLGuiPersistenceImpl> pImpl_;
};
