#pragma once
// The actor tests' world: the demo data copied into the test's folder (the wolf worth 65 and the
// bat 66 in military value), the demo's creatures in the model repository, the nine races with
// races 1 and 2 played on this computer, and a concrete actor over a copy of a demo model
// renamed to the class it stands for. The level of the demo planet is loaded on request, for the
// tests that read actors back.

#include "game/logic/actors/actor.hpp"

#include "navigation/target.hpp"
#include "persistence/persistence.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

class LevelInGame;
class W4dEntity;
class W4dRoot;
class W4dScene;

namespace acttest
{
class TestActor : public VLLogActor
{
public:
    using PerBase = VLLogActor;

    TestActor(VLLogProcess* pProcess, VLPhysActor* pPhysical, const MexTransform3d& start, ActorType type);
    TestActor(VLLogProcess* pProcess, VLPhysActor* pPhysical, const MexTransform3d& start, ActorType type,
              std::uint32_t worldId);
    explicit TestActor(PerConstructor);

    void holdMotion(double) override {}
    void releaseMotion() override {}
    bool isSeenByRace(VLPhysRace) const override { return true; }
    bool wasRecentlySeenByRace(VLPhysRace) const override { return true; }
    bool lastSeenPositionForRace(VLPhysRace, MexPoint3d*) const override { return false; }
    bool isStandingStill() const override { return standing; }
    bool isTargetable(std::int32_t) const override { return true; }
    bool lineQuery(const MexLine3d&, float&, float&) const override { return false; }
    // The shape given, handed over once; none unless a test gives one.
    NavTarget* makeNavObstacle() const override { return shape.release(); }
    double update(const double& budget, std::uint32_t flag) override;
    void releaseActivities() override;

    bool standing = true;
    mutable std::unique_ptr<NavTarget> shape;
    int updates = 0;
    // Counts the calls of releaseActivities, which come just before the deletion.
    int* pReleases = nullptr;

    static const char* perClassName() { return "TestActor"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const TestActor& actor);
    friend void perRead(PerIstream& in, TestActor& actor);
};

class ActorWorldTest : public testing::Test
{
protected:
    ActorWorldTest();
    ~ActorWorldTest() override;
    void SetUp() override;
    void TearDown() override;

    // An actor of the class over a copy of the demo goblin named after the class, in the race's
    // process; with a world id when one is given.
    TestActor* make(const std::string& className, VLPhysRace race = RACE_1,
                    VLLogActor::ActorType type = VLLogActor::CREATURE, std::uint32_t worldId = 0);
    // The demo planet's level, into which saved actors are read.
    void loadLevel();
    // Edits the test's copy of the demo data in SetUp, before anything reads it.
    virtual void editData() {}

    // Set before SetUp: the demo's wolf, whose class shows it on the goblin's composite, stands on
    // a box creature's model (the dragon's: one mesh, "Stand").
    bool boxWolf_ = false;
    // The simulation clock held still at t, and the world time with it.
    static void at(double t);
    // A read actor comes with the process it was saved in, and that process with its other
    // actors (even from a read that failed after the process): the actor goes, then the process
    // with the others.
    static void deleteWithProcess(VLLogActor* pActor);

    std::unique_ptr<W4dEntity> pDomain_;
    std::unique_ptr<LevelInGame> pLevel_;
    W4dRoot* pSceneRoot_ = nullptr;
    std::unique_ptr<W4dScene> pScene_;
};

template <class T>
std::string saved(const T* pValue)
{
    std::ostringstream target(std::ios::binary);
    {
        PerOstream out(target);
        out << pValue;
    }
    return target.str();
}

// Reads one pointer item; the stream's error text, empty when it read cleanly.
template <class T>
std::string load(const std::string& bytes, T*& pValue)
{
    std::istringstream source(bytes, std::ios::binary);
    PerIstream in(source);
    in >> pValue;
    return in.failed() ? std::string(in.errorText()) : std::string();
}
} // namespace acttest
