/*
 * Lets a test place, hand over or offer an object and then see which calls reached it. The hooks
 * only append to public lists, and the answer about appeal is a flag the test sets beforehand.
 * Saving covers the base part and the kind, not the lists or the flag.
 */
#pragma once
// A hand-held object of a kind chosen by the test, over the demo "apple" model, that notes what
// its hooks were called with and appeals to an actor when asked to.

#include "game/logic/actors/handheldobject.hpp"

#include "game/data/handheldobjectdata.hpp"
#include "maths/transform3d.hpp"
#include "persistence/persistence.hpp"

#include <vector>

namespace acttest
{
class TestObject : public VLLogHandHeldObject
{
public:
    using PerBase = VLLogHandHeldObject;

    explicit TestObject(VLLogHandHeldObjectType kind = FOOD) : kind_(kind) {}
    TestObject(std::uint32_t worldId, VLLogHandHeldObjectType kind) : VLLogHandHeldObject(worldId), kind_(kind) {}
    // Used when loading: the kind stays FOOD until perRead replaces it.
    explicit TestObject(PerConstructor) : VLLogHandHeldObject(PerConstructor{}) {}

    const VLPhysHandHeldObjectData& typeData() const override
    {
        // Static because a reference is returned; all test objects share it, whatever their kind.
        static const VLPhysHandHeldObjectData apple(string("apple"), 1, 0);
        return apple;
    }
    VLLogHandHeldObjectType objectType() const override { return kind_; }
    void onPlacedInWorld(const MexTransform3d& transform) override { placements.push_back(transform); }
    // The pointers are not owned and may outlive their actors.
    void onPickedUp(VLLogActor& actor) override { holders.push_back(&actor); }
    bool appealsTo(const VLLogActor&) const override { return appealing; }

    std::vector<MexTransform3d> placements;
    std::vector<VLLogActor*> holders;
    bool appealing = false;

    static const char* perClassName() { return "TestObject"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const TestObject& object)
    {
        out << static_cast<const VLLogHandHeldObject&>(object);
        // Written as a fixed 32-bit number after the base part; perRead must keep the same order
        // and width.
        perWriteRaw(out, static_cast<std::int32_t>(object.kind_));
    }
    friend void perRead(PerIstream& in, TestObject& object)
    {
        in >> static_cast<VLLogHandHeldObject&>(object);
        std::int32_t kind = 0;
        perReadRaw(in, kind);
        object.kind_ = static_cast<VLLogHandHeldObjectType>(kind);
    }

private:
    VLLogHandHeldObjectType kind_ = FOOD;
};
} // namespace acttest
