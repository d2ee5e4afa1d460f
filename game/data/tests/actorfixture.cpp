/*
 * Builds the small world in which the actor tests run: a parameter file, the race maps, a model
 * for each registered class and one for the blood spurt. SetUp writes the files first, then
 * assembles the models under a temporary root and loads them into the repository; entityOf later
 * copies them from there into the domain. Class names, model names and link names must agree
 * between the parameter text and SetUp, because the actors find their models by name.
 */
#include "game/data/tests/actorfixture.hpp"

#include "containers/vector.hpp"
#include "motion/linearscalarplan.hpp"
#include "system/metafile.hpp"
#include "testsupport/testfolder.hpp"
#include "world/animationdata.hpp"
#include "world/animationtable.hpp"
#include "world/entityrepository.hpp"
#include "world/root.hpp"

namespace gdtest
{
std::string actorParmData(const std::string& general)
{
    // The general text follows the closing brace of the last class, so it has to consist of
    // complete blocks of its own.
    return "registered_classes\n{\n"
           "mobile goblin\nmobile goblin_chief\nmobile goblin_king\nmobile golem\nwizard mage\n"
           "mobile imp\nimmobile tower\nimmobile ruin\nimmobile crate\n}\n"
           "class goblin\n{\ntype creature\nspeed 2.0\nturn_rate 90\nupgrade goblin_chief\nclearance 0.3 0.6\n"
           "bloodspurt red_spurt\n}\n"
           "class goblin_chief\n{\ntype creature\nspeed 2.5\nupgrade goblin_king\nheight 1.5\nhealth_bar_length 1.0\n}\n"
           "class goblin_king\n{\ntype creature\nspeed 3.0\nbase_model goblin\n}\n"
           "class golem\n{\ntype creature\nspeed 0\nturn_rate 90\n}\n"
           "class mage\n{\ntype wizard\nspeed 2.0\n}\n"
           "class imp\n{\ntype creature\nspeed 3.0\n}\n"
           "class tower\n{\ntype artifact\ntopless_model tower_topless\ndamaged_form ruin\nclearance 1.0\n}\n"
           "class ruin\n{\ntype artifact\nclearance 1.0\n}\n"
           "class crate\n{\ntype artifact\nclearance 1.0\n}\n" +
           general;
}

void ActorTest::SetUp()
{
    SysMetaFile::setUseMetaFile(false);
    // parmData is virtual, so a derived fixture can supply another file without repeating the rest
    // of SetUp.
    testsupport::writeFile(testsupport::workDir() / "data/parmdata.dat", parmData());
    testsupport::writeFile(testsupport::workDir() / "data/racemaps.dat",
                           testsupport::readFile(testsupport::demoDir() / "data/racemaps.dat"));

    // Lives only until SetUp returns; the tests reach the models through the repository.
    W4dEntity root;
    const ModelMaterials& m = materials_;
    // The empty hand, here and on the king, and the king's empty head are deliberate: the base
    // model test needs links with no mesh on one side or on both.
    W4dEntity* pGoblin = compositeModel(&root, "goblin", {{"torso", {m.goblinTorso}}, {"head", {m.goblinHead}}, {"hand", {}}});
    W4dEntity* pChief = compositeModel(&root, "goblin_chief", {{"torso", {m.chiefTorso}}, {"crown", {m.chiefTorso}}});
    W4dEntity* pKing = compositeModel(&root, "goblin_king", {{"torso", {m.kingTorso}}, {"head", {}}, {"hand", {}}});
    W4dEntity* pGolem = compositeModel(&root, "golem", {{"torso", {m.goblinTorso}}});
    W4dEntity* pMage = compositeModel(&root, "mage", {{"torso", {m.goblinTorso}}});
    W4dEntity* pImp = compositeModel(&root, "imp", {{"cloak", {m.impCloak}}, {"skin", {m.impSkin}}, {"head", {m.grey}}});
    W4dEntity* pTower = part(&root, "tower", MexTransform3d(), meshObject({coloured(0.5f, 0.5f, 0.5f)}));
    W4dEntity* pTopless = part(&root, "tower_topless", MexTransform3d(), meshObject({coloured(0.4f, 0.4f, 0.4f)}));
    W4dEntity* pRuin = part(&root, "ruin", MexTransform3d(), meshObject({coloured(0.3f, 0.3f, 0.3f)}));
    W4dEntity* pCrate = part(&root, "crate", MexTransform3d(), meshObject({coloured(0.3f, 0.2f, 0.1f)}));

    // The spurt's animation "red_spurt" lasts 1.5 s.
    W4dEntity* pSpurt = part(&root, "bloodspurt", MexTransform3d(), meshObject({coloured(1, 0, 0)}));
    W4dEntity::AnimationTablePtr table(new W4dAnimationTable);
    // Must be the name in the goblin's bloodspurt line, by which the class refers to this
    // animation.
    auto* pAnimation = new W4dEntityAnimation(string("red_spurt"));
    // One time and two values describe a single segment: the alpha falls from 1 at the start to 0
    // at 1.5 s. The duration passed to the animation data below has to match.
    ctl_vector<float> times;
    times.push_back(1.5f);
    ctl_vector<float> values;
    values.push_back(1.0f);
    values.push_back(0.0f);
    pAnimation->addData(
        new W4dMeshAlphaAnimationData(1.5, 0, CtlCountedPtr<PhysScalarPlan>(new PhysLinearScalarPlan(times, values))));
    table->add(pAnimation);
    pSpurt->animations(table);

    loadModels("actors.enf", {pGoblin, pChief, pKing, pGolem, pMage, pImp, pTower, pTopless, pRuin, pCrate, pSpurt});
    pDomain_ = new W4dEntity(nullptr, MexTransform3d());
}

// Runs after the test body, so the actors declared there are already gone when the domain is
// deleted.
void ActorTest::TearDown()
{
    delete pDomain_;
}

W4dEntity* ActorTest::entityOf(const std::string& className, const MexTransform3d& local)
{
    CtlCountedPtr<W4dEntity> model;
    W4dEntityRepository::instance().prototypeEntity(&model, string(className.c_str()));
    EXPECT_TRUE(model.isSet()) << className;
    return new W4dEntity(*model, pDomain_, local);
}

// An empty result stands for a link without a mesh. A link that does not exist gives an empty
// result too, but also marks the test as failed.
std::vector<RenMaterial> ActorTest::linkMaterials(W4dEntity& entity, const std::string& link)
{
    W4dEntity* pLink = nullptr;
    EXPECT_TRUE(entity.findLink(link, &pLink)) << link;
    return pLink ? drawnMaterials(*pLink) : std::vector<RenMaterial>();
}
} // namespace gdtest
