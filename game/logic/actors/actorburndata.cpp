#include "game/logic/actors/actorburndata.hpp"

#include "game/logic/actors/actor.hpp"

#include <ostream>

VLLogActorBurnData::VLLogActorBurnData(VLLogActor* pActor) : pActor_(pActor) {}

std::int32_t VLLogActorBurnData::update()
{
    return state_;
}

void VLLogActorBurnData::detach() {}

void perWrite(PerOstream& out, const VLLogActorBurnData& data)
{
    out << data.duration_ << data.pActor_ << data.startTime_ << data.lastUpdateTime_;
    perWriteRaw(out, data.state_);
    out << data.intensity_ << data.pendingDamage_;
    perWriteRaw(out, data.race_);
}

void perRead(PerIstream& in, VLLogActorBurnData& data)
{
    in >> data.duration_;
    perReadLinkPointer(in, data.pActor_);
    in >> data.startTime_ >> data.lastUpdateTime_;
    perReadRaw(in, data.state_);
    in >> data.intensity_ >> data.pendingDamage_;
    perReadRaw(in, data.race_);
    if (in.failed())
        return;
    if (data.state_ != VLLogActorBurnData::NOT_BURNING && data.state_ != VLLogActorBurnData::BURNING)
        in.fail("a saved burn state is neither 0 nor 1");
    else if (data.race_ < 0 || data.race_ > 8)
        in.fail("a saved burn race is outside 0 to 8");
}

std::ostream& operator<<(std::ostream& out, const VLLogActorBurnData& data)
{
    out << "VLLogActorBurnData " << static_cast<const void*>(&data) << (data.isBurning() ? " burning" : " not burning")
        << " duration " << data.duration_ << " intensity " << data.intensity_ << " race " << data.race_ << '\n';
    return out;
}
