#pragma once
// The world of the physical actor tests, in the test's own folder: a parameter file whose goblin
// upgrades twice (goblin, goblin_chief, goblin_king), a golem that does not move, a tower with
// a topless model and a damaged form, and the models of those classes in the model repository
// (composites whose links show one material each), with a "bloodspurt" model; the imp's links
// show a hue of 355 degrees, the race map's goblin texture and a grey.

#include "game/data/tests/modelfixture.hpp"

#include "render/material.hpp"
#include "world/entity.hpp"

#include <gtest/gtest.h>

#include <string>

namespace gdtest
{
// The materials the models show, by model and link.
struct ModelMaterials
{
    RenMaterial goblinTorso = coloured(0.6f, 0.3f, 0.1f);
    RenMaterial goblinHead = coloured(0.2f, 0.7f, 0.2f);
    RenMaterial chiefTorso = coloured(0.9f, 0.8f, 0.1f);
    RenMaterial kingTorso = coloured(0.5f, 0.1f, 0.6f);
    RenMaterial kingHead = coloured(0.1f, 0.1f, 0.9f);
    // Hue 355.
    RenMaterial impCloak = coloured(1.0f, 0.0f, 5.0f / 60.0f);
    // The race map's race-1 texture.
    RenMaterial impSkin = textured("goblin1.tga");
    RenMaterial grey = coloured(0.5f, 0.5f, 0.5f);
};

// The parameter file of the world, with the given general block and extra class lines.
std::string actorParmData(const std::string& general = "");

class ActorTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Writes the parameter file (reading it is left to the first use of the data parser).
    virtual std::string parmData() { return actorParmData(); }

    // A copy of the class's model under the domain.
    W4dEntity* entityOf(const std::string& className, const MexTransform3d& local = MexTransform3d());
    // The materials drawn on the entity's link.
    std::vector<RenMaterial> linkMaterials(W4dEntity& entity, const std::string& link);

    // Before the materials: it sets the texture folder.
    HeadlessDevice device_;
    ModelMaterials materials_;
    W4dEntity* pDomain_ = nullptr;
};
} // namespace gdtest
