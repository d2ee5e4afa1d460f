#pragma once
// The axis conventions of the mesh file being read, against which meshes and transforms are
// converted to the program's own. They start as a copy of the program's conventions; a scope
// sets others for one block of its caller, and the outermost scope that set any wins for the
// readers that look at renImportConventionsOverridden.

#include "maths/axisconventions.hpp"

#include <iosfwd>

const MexAxisConventions& renImportConventionsCurrent();
// True while some scope has set conventions and not yet ended.
bool renImportConventionsOverridden();

class RenImportConventionsScope
{
public:
    RenImportConventionsScope();
    // Gives back the conventions current at construction.
    ~RenImportConventionsScope();

    RenImportConventionsScope(const RenImportConventionsScope&) = delete;
    RenImportConventionsScope& operator=(const RenImportConventionsScope&) = delete;

    void set(const MexAxisConventions& conventions);

    friend std::ostream& operator<<(std::ostream& out, const RenImportConventionsScope& scope);

private:
    MexAxisConventions saved_;
    bool hasSet_ = false;
};
