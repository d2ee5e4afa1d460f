#include "game/logic/spells/tests/wizardfixture.hpp"

#include "game/logic/actors/actormaker.hpp"
#include "game/logic/scenario/characterdata.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/spells/wizard.hpp"
#include "game/logic/spells/wizardimpl.hpp"

#include "maths/point3d.hpp"
#include "maths/transform3d.hpp"
#include "persistence/persistence.hpp"
#include "system/pathname.hpp"
#include "testsupport/testfolder.hpp"
#include "world/entityrepository.hpp"

namespace wiztest
{
void WizardWorldTest::SetUp()
{
    MobileWorldTest::SetUp();
    Persistence& persistence = Persistence::instance();
    persistence.registerClass<VLLogWizard>();
    persistence.registerClass<VLLogWizardImpl>();
    W4dEntityRepository::instance().load(SysPathName((testsupport::demoDir() / "models/props.enf").string()), true);
}

void WizardWorldTest::TearDown()
{
    MobileWorldTest::TearDown();
    characters_.clear();
}

VLLogCharacterData* WizardWorldTest::character(const std::string& className)
{
    characters_.push_back(
        std::make_unique<VLLogCharacterData>(VLLogCharacterLabel(string("w") + std::to_string(characters_.size()).c_str(),
                                                                 string(className)),
                                             "start"));
    return characters_.back().get();
}

VLLogWizard* WizardWorldTest::makeWizard(const std::string& className, float x, float y, VLPhysRace race)
{
    VLLogWizard* pWizard = nullptr;
    EXPECT_TRUE(VLLogActorMaker::createWizard(&VLLogScenario::instance().raceProcess(race), className,
                                              MexTransform3d(MexPoint3d(x, y, 0.0f)), character(className),
                                              &pWizard));
    return pWizard;
}
} // namespace wiztest
