/*
 * Reads a named point with its trigger radius from a text block, and saves, loads and prints it.
 * create makes the object first and lets read fill it, so a block that is refused leaves the
 * caller an empty holder instead of a half-filled portal.
 */
#include "game/logic/campaign/regionportal.hpp"

#include "game/logic/campaign/impl/reading.hpp"

#include "game/data/blockparser.hpp"
#include "utility/linetokeniser.hpp"

#include <ostream>

bool VLLogRegionPortal::create(std::unique_ptr<VLLogRegionPortal>* pHolder, UtlLineTokeniser& tokeniser)
{
    *pHolder = std::make_unique<VLLogRegionPortal>();
    if (!(*pHolder)->read(tokeniser))
        pHolder->reset();
    return *pHolder != nullptr;
}

bool VLLogRegionPortal::read(UtlLineTokeniser& tokeniser)
{
    if (!vlLogCheckNamedHeader(tokeniser))
        return false;
    name_ = tokeniser.tokens()[1];
    double distance = 0.0;
    VLPhysBlockParser parser(tokeniser, false);
    parser.addRequiredDouble("trigger_distance", &distance);
    parser.parse();
    triggerDistance_ = static_cast<float>(distance);
    // Tested after the narrowing to float, so a positive number too small for one, such as 1e-60,
    // ends as 0 and is refused as well.
    return parser.allRequiredFound() && triggerDistance_ > 0.0f;
}

void perWrite(PerOstream& out, const VLLogRegionPortal& portal)
{
    out << portal.name_ << portal.triggerDistance_;
}

void perRead(PerIstream& in, VLLogRegionPortal& portal)
{
    in >> portal.name_ >> portal.triggerDistance_;
}

std::ostream& operator<<(std::ostream& out, const VLLogRegionPortal& portal)
{
    return out << "VLLogRegionPortal: name " << portal.name_ << ", trigger_distance " << portal.triggerDistance_
               << std::endl;
}
