#include "game/logic/actors/corpse.hpp"

#include "game/logic/scenario/process.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/worldobjectsstore.hpp"

#include "game/data/actor.hpp"
#include "world/entity.hpp"

#include <ostream>

VLLogCorpse::VLLogCorpse(VLPhysActor* pPhysicalActor, VLLogActor::ActorType type)
    : VLLogCorpse(pPhysicalActor, type, pPhysicalActor->entity().clientData())
{
}

VLLogCorpse::VLLogCorpse(VLPhysActor* pPhysicalActor, VLLogActor::ActorType type, std::uint32_t worldId)
    : SimActor(&VLLogScenario::instance().neutralProcess(), &pPhysicalActor->entity()),
      pPhysicalActor_(pPhysicalActor), actorType_(type)
{
    clientData(worldId);
    W4dSubject::position(&position_);
    VLLogScenario::instance().worldObjectsStore().addCorpse(this);
}

VLLogCorpse::~VLLogCorpse()
{
    VLLogScenario::instance().worldObjectsStore().removeCorpse(this);
    delete pPhysicalActor_;
}

const VLPhysObjectData* VLLogCorpse::classData() const
{
    return pPhysicalActor_->objectData();
}

std::ostream& operator<<(std::ostream& out, const VLLogCorpse& corpse)
{
    const void* pAddress = &corpse;
    return out << "VLLogCorpse " << pAddress << " start\n"
               << "VLLogCorpse " << pAddress << " end\n";
}
