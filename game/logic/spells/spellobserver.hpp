#pragma once
// VLLogSpellObserver: what wants to know when a spell handle goes (the in-game spell icons). A
// handle holds at most one, its deletion observer, and tells it once from its destructor.

class VLLogSpell;

class VLLogSpellObserver
{
public:
    virtual ~VLLogSpellObserver();
    // The handle is being destroyed; it is still whole during the call.
    virtual void spellDeleted(VLLogSpell* pSpell) = 0;

protected:
    VLLogSpellObserver() = default;
    VLLogSpellObserver(const VLLogSpellObserver&) = default;
    VLLogSpellObserver& operator=(const VLLogSpellObserver&) = default;
};
