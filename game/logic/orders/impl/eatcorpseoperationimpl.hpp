#pragma once
// The body of an eat-corpse operation (eatcorpseoperation.hpp), its fields in declaration order.

#include "navigation/mobileactor.hpp"
#include "persistence/persistence.hpp"

class VLLogCorpse;
class VLLogMobileActor;

class VLLogEatCorpseOperationImpl
{
public:
    VLLogEatCorpseOperationImpl() = default;
    VLLogEatCorpseOperationImpl(const VLLogEatCorpseOperationImpl&) = delete;
    VLLogEatCorpseOperationImpl& operator=(const VLLogEatCorpseOperationImpl&) = delete;

    static const char* perClassName() { return "VLLogEatCorpseOperationImpl"; }
    friend void perWrite(PerOstream& out, const VLLogEatCorpseOperationImpl& impl);
    friend void perRead(PerIstream& in, VLLogEatCorpseOperationImpl& impl);

    VLLogMobileActor* pEater_ = nullptr;
    // Kept for restarts; not saved.
    NavMobileActor::Destination destination_;
    // Observed; null once the corpse has gone.
    VLLogCorpse* pCorpse_ = nullptr;
    // World time; not saved.
    double eatingEnds_ = 0.0;
    bool eating_ = false;
    bool observing_ = false;
};
