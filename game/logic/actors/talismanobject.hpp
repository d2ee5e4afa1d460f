#pragma once
// VLLogTalismanObject: a talisman type of "data/handheld.dat" lying in the world. Only the local
// player's wizard collects one, when ordered to (never by itself); the wizard's portmanteau files
// a talisman under the alignment the name holds ("law", else "chaos", else neutral) and the
// object ends. Never announced to the other players of a session.
//
// Saved after the hand-held object with the talisman's name (a string); a name the data lacks
// fails the read.

#include "game/logic/actors/handheldobject.hpp"

#include "containers/string.hpp"

#include <cstdint>
#include <iosfwd>
#include <string_view>

class VLLogTalismanObject : public VLLogHandHeldObject
{
public:
    using PerBase = VLLogHandHeldObject;

    // The name must be a talisman of the data.
    explicit VLLogTalismanObject(std::string_view talismanName);
    VLLogTalismanObject(std::uint32_t worldId, std::string_view talismanName);
    explicit VLLogTalismanObject(PerConstructor);

    bool isCollectableBy(const VLLogActor& actor) const override;
    // Looked up in the data on each call.
    const VLPhysHandHeldObjectData& typeData() const override;
    VLLogHandHeldObjectType objectType() const override { return TALISMAN_OBJECT; }
    // Into a wizard's portmanteau (nothing for another actor); the object ends.
    void onPickedUp(VLLogActor& actor) override;

    const string& talismanName() const { return talismanName_; }

    static const char* perClassName() { return "VLLogTalismanObject"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogTalismanObject& object);
    friend void perRead(PerIstream& in, VLLogTalismanObject& object);

    // "VLLogTalismanObject start" and "VLLogTalismanObject end", each on its own line.
    friend std::ostream& operator<<(std::ostream& out, const VLLogTalismanObject& object);

private:
    string talismanName_;
};
