/*
 * Holds one program-wide set of import conventions, which scopes replace and restore. Scopes have
 * to end in the reverse order of their construction, since each puts back the value it saw at its
 * start.
 */
#include "render/importconventions.hpp"

#include "maths/coordsystem.hpp"

#include <ostream>

namespace
{
struct ImportConventions
{
    // Copied on the first use of this state; a later change to the program's conventions is not
    // followed.
    MexAxisConventions current = MexCoordSystem::instance().conventions();
    int overrideDepth = 0;
};

ImportConventions& importConventions()
{
    static ImportConventions conventions;
    return conventions;
}
} // namespace

const MexAxisConventions& renImportConventionsCurrent()
{
    return importConventions().current;
}

bool renImportConventionsOverridden()
{
    return importConventions().overrideDepth != 0;
}

RenImportConventionsScope::RenImportConventionsScope() : saved_(importConventions().current)
{
}

RenImportConventionsScope::~RenImportConventionsScope()
{
    importConventions().current = saved_;
    if (hasSet_)
        --importConventions().overrideDepth;
}

void RenImportConventionsScope::set(const MexAxisConventions& conventions)
{
    importConventions().current = conventions;
    // A scope counts once however often it calls set, matching the single decrement in its
    // destructor.
    if (!hasSet_)
    {
        hasSet_ = true;
        ++importConventions().overrideDepth;
    }
}

std::ostream& operator<<(std::ostream& out, const RenImportConventionsScope& scope)
{
    return out << "RenImportConventionsScope saved " << scope.saved_ << (scope.hasSet_ ? " set" : " not set");
}
