/*
 * Keeps an entity's scale and unscaled position as two optional heap values, where a null pointer
 * means the value is absent. The setters allocate on first use and overwrite in place afterwards,
 * and the destructor frees both. The plan is only pointed to and is not deleted here.
 */
#include "world/entityscale.hpp"

#include "base/debugprint.hpp"
#include "maths/point3d.hpp"
#include "persistence/persistence.hpp"
#include "render/scale.hpp"
#include "world/entityplan.hpp"

#include <ostream>

W4dEntityScale::W4dEntityScale(W4dEntityPlan* pPlan) : pPlan_(pPlan)
{
}

W4dEntityScale::~W4dEntityScale()
{
    delete pUnscaledPosition_;
    delete pScale_;
}

const RenScale& W4dEntityScale::scale() const
{
    return pScale_ ? *pScale_ : unitScale();
}

void W4dEntityScale::scale(const RenScale& scale)
{
    // A reference taken from scale() while a scale is stored stays valid and sees the new value;
    // one taken before that refers to the shared unit scale and does not change.
    if (pScale_)
        *pScale_ = scale;
    else
        pScale_ = new RenScale(scale);
}

void W4dEntityScale::clearScale()
{
    delete pScale_;
    // Without the null, hasScale() would report a deleted scale and the destructor would free it
    // again.
    pScale_ = nullptr;
}

void W4dEntityScale::unscaledPosition(const MexPoint3d& position)
{
    if (pUnscaledPosition_)
        *pUnscaledPosition_ = position;
    else
        pUnscaledPosition_ = new MexPoint3d(position);
}

void W4dEntityScale::keepUnscaledPosition(bool keep)
{
    // A position that already exists is left alone, so asking twice does not reset it to the
    // origin.
    if (keep && !pUnscaledPosition_)
        pUnscaledPosition_ = new MexPoint3d();
    else if (!keep)
    {
        delete pUnscaledPosition_;
        pUnscaledPosition_ = nullptr;
    }
}

const RenScale& W4dEntityScale::unitScale()
{
    // Allocated once and never deleted, so the reference outlives every static object's
    // destructor.
    static const RenScale* pUnit = new RenScale();
    return *pUnit;
}

void perWrite(PerOstream& out, const W4dEntityScale& scale)
{
    // perRead takes the pointers in this same order: position, scale, plan.
    out << static_cast<const MexPoint3d*>(scale.pUnscaledPosition_);
    out << static_cast<const RenScale*>(scale.pScale_);
    out << static_cast<const W4dEntityPlan*>(scale.pPlan_);
}

void perRead(PerIstream& in, W4dEntityScale& scale)
{
    perReadOwnedPointer(in, scale.pUnscaledPosition_);
    perReadOwnedPointer(in, scale.pScale_);
    in >> scale.pPlan_;
}

std::ostream& operator<<(std::ostream& out, const W4dEntityScale& scale)
{
    baseWriteDebugStart(out, "W4dEntityScale", &scale);
    if (scale.pScale_)
        out << "scale " << *scale.pScale_ << '\n';
    if (scale.pUnscaledPosition_)
        out << "unscaled position " << *scale.pUnscaledPosition_ << '\n';
    baseWriteDebugEnd(out, "W4dEntityScale", &scale);
    return out;
}
