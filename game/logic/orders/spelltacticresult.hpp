#pragma once
// VLLogSpellTacticTargetingResultI: the target that rating one candidate with a spell tactic chose:
// an actor, a corpse or a point, and the rating (0 or less: no target). Not owned, not saved.

#include "maths/point3d.hpp"

#include "containers/vector.hpp"

#include <cstdint>
#include <iosfwd>

class VLLogActor;
class VLLogCorpse;

class VLLogSpellTacticTargetingResultI
{
public:
    // Null pointers, the origin, rating 0.
    void clear() { *this = VLLogSpellTacticTargetingResultI(); }

    VLLogActor* pActor = nullptr;
    VLLogCorpse* pCorpse = nullptr;
    MexPoint3d point;
    std::int32_t rating = 0;

    // "VLLogSpellTacticTargetingResultI pActor <actor> pCorspe <corpse> <point>".
    friend std::ostream& operator<<(std::ostream& out, const VLLogSpellTacticTargetingResultI& result);
};

using VLLogSpellTacticTargetingResults = ctl_vector<VLLogSpellTacticTargetingResultI>;
