#pragma once
// What the world tests share: the demo data in the test's folder, the nine races made as a load
// makes them (races 1 to 8 of type AI), and actors of the demo classes on entities of a domain of
// the test's own. Tearing the world down deletes every process with its actors.

#include "game/logic/scenario/tests/demolevel.hpp"

#include "game/data/objectdata.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

class W4dEntity;

namespace scntest
{
class WorldTest : public testing::Test
{
protected:
    // The data come first: the registry reads them when it is made.
    WorldTest();
    void SetUp() override;
    void TearDown() override;

    // An actor of the class (a wizard, mobile or immobile class of the demo data) in the race's
    // process, registered with the scenario; with an id, that id is kept.
    TestActor* makeActor(const std::string& className, std::int32_t race, bool registered = true);
    TestActor* makeActorWithId(const std::string& className, std::int32_t race, std::uint32_t id);
    // The entity of an actor of the class, under the test's domain.
    W4dEntity* entityOf(const std::string& className);

    W4dEntity* pDomain_ = nullptr;
};
} // namespace scntest
