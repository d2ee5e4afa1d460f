/*
 * Builds on the mobile actors' set-up, which runs first: registers the two wizard classes with the
 * persistence, then loads the prop models from the demo folder into the shared entity repository.
 */
#include "game/logic/spells/tests/wizardfixture.hpp"

#include "game/logic/spells/wizard.hpp"
#include "game/logic/spells/wizardimpl.hpp"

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

} // namespace wiztest
