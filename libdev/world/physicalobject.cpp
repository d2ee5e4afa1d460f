/*
 * Supplies the defaults for visuals without a mesh or an afterlife, and saves the state common to
 * all visuals. Derived classes override what they support.
 */
#include "world/physicalobject.hpp"

#include "persistence/persistence.hpp"
#include "render/mesh.hpp"
#include "render/meshinstance.hpp"
#include "world/entityplan.hpp"
#include "world/entityscale.hpp"

W4dPhysicalObject::W4dPhysicalObject(std::uint32_t notSolid, bool renderable)
    : notSolid_(notSolid), renderable_(renderable)
{
}

// The plan and scale pointers are not copied and start as null.
W4dPhysicalObject::W4dPhysicalObject(const W4dPhysicalObject& other)
    : notSolid_(other.notSolid_), renderable_(other.renderable_)
{
}

// The plan and scale are raw pointers and are not deleted here.
W4dPhysicalObject::~W4dPhysicalObject() = default;

double W4dPhysicalObject::remainingLifeAfterDeath() const
{
    return 0.0;
}

W4dPhysicalObject::MeshKind W4dPhysicalObject::meshKind(std::uint32_t) const
{
    return NO_MESH;
}

namespace
{
// One instance serves each object that does not override meshInstance. It is never deleted, so
// references to it stay valid during program exit.
RenFixedMeshInstance& noMeshInstance()
{
    static RenFixedMeshInstance* pInstance = new RenFixedMeshInstance(CtlCountedPtr<RenMesh>());
    return *pInstance;
}
} // namespace

const RenMeshInstance& W4dPhysicalObject::meshInstance(std::uint32_t) const
{
    static RenFixedMeshInstance* pInstance = new RenFixedMeshInstance(CtlCountedPtr<RenMesh>());
    return *pInstance;
}

RenMeshInstance& W4dPhysicalObject::meshInstance(std::uint32_t)
{
    return noMeshInstance();
}

bool W4dPhysicalObject::supportsMeshInstanceFlag() const
{
    return false;
}

// Ignores the flag, in keeping with supportsMeshInstanceFlag() returning false.
void W4dPhysicalObject::meshInstanceFlag(bool)
{
}

// perRead takes the fields in this same order, with notSolid_ raw in both.
void perWrite(PerOstream& out, const W4dPhysicalObject& object)
{
    perWriteRaw(out, object.notSolid_);
    out << object.renderable_;
    out << object.pEntityPlan_;
    out << object.pEntityScale_;
}

void perRead(PerIstream& in, W4dPhysicalObject& object)
{
    perReadRaw(in, object.notSolid_);
    in >> object.renderable_;
    in >> object.pEntityPlan_;
    in >> object.pEntityScale_;
}
