// Widget state animations on the demo's generated button, and the current tooltip provider.

#include "game/screens/core/tooltipprovider.hpp"
#include "game/screens/core/widgetstate.hpp"

#include "containers/countedptr.hpp"
#include "maths/transform3d.hpp"
#include "render/persistentclasses.hpp"
#include "system/metafile.hpp"
#include "system/pathname.hpp"
#include "world/animationtable.hpp"
#include "world/entity.hpp"
#include "world/entityplan.hpp"
#include "world/icomposite.hpp"
#include "world/entityrepository.hpp"
#include "world/persistentclasses.hpp"
#include "world/root.hpp"

#include "testsupport/testfolder.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>

namespace
{
// What an entity tree has running: whether a scale plan exists anywhere in it, and the sum of its
// material plans.
struct Plans
{
    bool scale;
    std::uint32_t materials;
};

// The model's and its links' plans: the button is a composite whose plate is a link.
Plans plansOf(const W4dEntity& entity)
{
    // Starts with the entity's own plans and adds those of its links by recursion, so a plan
    // counts the same on the button or on its plate.
    Plans plans{entity.entityPlan().hasScalePlan(), entity.entityPlan().nMaterialPlans()};
    if (entity.isComposite())
        for (const W4dEntity* pLink : entity.composite().links())
        {
            const Plans linkPlans = plansOf(*pLink);
            plans.scale = plans.scale || linkPlans.scale;
            plans.materials += linkPlans.materials;
        }
    return plans;
}

class Provider : public VLGuiToolTipProvider
{
public:
    // The tests ask only which provider is current, so no tooltip is needed.
    VLGuiToolTip* createToolTip(GuiCursorTarget*, W4dEntity*) override { return nullptr; }
};
} // namespace

TEST(WidgetState, TheGeneratedButtonPlaysItsStatesAsAnimationIdZero)
{
    SysMetaFile::setUseMetaFile(false);
    w4dRegisterPersistentClasses();
    renRegisterPersistentClasses();
    W4dEntityRepository& models = W4dEntityRepository::instance();
    models.load(SysPathName((testsupport::demoDir() / "models/gui/core.mesh_set_low.bin").string()), true);
    CtlCountedPtr<W4dEntity> prototype;
    models.prototypeEntity(&prototype, "button");
    ASSERT_TRUE(prototype.isSet());
    W4dRoot root(1);
    // The button is a copy of the prototype under a root declared before it, so the root outlives
    // it.
    auto pButton = std::make_unique<W4dEntity>(*prototype, &root, MexTransform3d());
    ASSERT_TRUE(pButton->hasAnimations());

    // Executing brings one scale plan and one material plan, the baseline for the counts that
    // follow.
    playWidgetStateAnimation(pButton.get(), VLGuiWidgetState::ON_EXECUTE);
    Plans plans = plansOf(*pButton);
    EXPECT_TRUE(plans.scale) << "sunk";
    EXPECT_EQ(plans.materials, 1u) << "darker";
    // A plan of another animation id, which the states leave alone.
    W4dEntityAnimation* pFade = nullptr;
    ASSERT_TRUE((*pButton->animations())->animation("on_disable", &pFade));
    // The last argument is the animation id. With 5 instead of the states' 0, this fade survives
    // the state changes below and adds one to each later material count.
    pFade->play(pButton.get(), 0.0, 1, 5);

    playWidgetStateAnimation(pButton.get(), VLGuiWidgetState::ON_FOCUS);
    plans = plansOf(*pButton);
    EXPECT_FALSE(plans.scale) << "the id-0 plans went";
    // The execute state's scale and material plans are gone, so the two are one of the focus state
    // and one of the fade.
    EXPECT_EQ(plans.materials, 2u) << "the focus glow beside the id-5 fade";

    // No "On_Drag" animation: nothing changes, the focus glow runs on.
    playWidgetStateAnimation(pButton.get(), VLGuiWidgetState::ON_DRAG);
    // The same counts as before show that a state without an animation does not clear the id-0
    // plans either: the old ones are removed only when there is something to play instead.
    plans = plansOf(*pButton);
    EXPECT_FALSE(plans.scale);
    EXPECT_EQ(plans.materials, 2u);

    // Playing by name replaces the id-0 plans just as a state does. The scale plan is back, and of
    // the two material plans only the fade remains.
    playNamedAnimation(pButton.get(), "ON_IDLE");
    plans = plansOf(*pButton);
    EXPECT_TRUE(plans.scale);
    EXPECT_EQ(plans.materials, 1u) << "the glow went, the id-5 fade stays";

    std::ostringstream names;
    // Runs one past the last state on purpose: 0 to 6 print their names, and 7 shows the fallback
    // for a value without one.
    for (std::int32_t state = 0; state <= vlGuiWidgetStateCount; ++state)
        names << static_cast<VLGuiWidgetState>(state) << " ";
    EXPECT_EQ(names.str(), "On_Idle On_Focus On_Disable On_Execute On_Drag On_Active On_Inactive VLGuiWidgetState(7) ");
    EXPECT_EQ(alwaysTrue(), 1u);
    pButton.reset();
}

TEST(WidgetState, TheLastProviderMadeIsCurrentUntilAnyProviderGoes)
{
    EXPECT_FALSE(VLGuiToolTipProvider::exists());
    auto pFirst = std::make_unique<Provider>();
    EXPECT_EQ(&VLGuiToolTipProvider::current(), pFirst.get());
    auto pSecond = std::make_unique<Provider>();
    EXPECT_EQ(&VLGuiToolTipProvider::current(), pSecond.get());
    pSecond.reset();
    // The second provider's end clears the current one and does not hand the place back to the
    // first.
    EXPECT_FALSE(VLGuiToolTipProvider::exists()) << "even while the first lives";
    pFirst.reset();
    EXPECT_FALSE(VLGuiToolTipProvider::exists());
}
