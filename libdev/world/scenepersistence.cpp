// The stored forms of the scene graph's cameras, lights and local light lists.


#include "maths/sphere3d.hpp"
#include "maths/transform3d.hpp"
#include "motion/scalarplan.hpp"
#include "persistence/countedptr.hpp"
#include "persistence/persistence.hpp"
#include "persistence/pvector.hpp"
#include "render/device.hpp"
#include "render/light.hpp"
#include "world/camera.hpp"
#include "world/impl/lightimpl.hpp"
#include "world/light.hpp"
#include "world/locallightlist.hpp"
#include "world/manager.hpp"
#include "world/scenemanager.hpp"

// Cameras

void perWrite(PerOstream& out, const W4dCamera& camera)
{
    // Only the entity part is stored; what the camera class itself holds has to be set again after
    // reading.
    out << static_cast<const W4dEntity&>(camera);
}

void perRead(PerIstream& in, W4dCamera& camera)
{
    in >> static_cast<W4dEntity&>(camera);
}

// Lights

void perWrite(PerOstream& out, const W4dLightImpl& impl)
{
    // The fields have no names in this code, so perRead() below must take them in exactly this
    // order.
    out << impl.pOwner_;
    out << static_cast<const RenLight*>(impl.pRenLight_);
    out << impl.switchedOn_ << impl.enabled_;
    out << impl.litEntities_;
    out << static_cast<const RenColour*>(impl.pBaseColour_.get());
    out << impl.plan_;
    out << impl.planStartTime_;
    out << impl.bounded_;
    out << static_cast<const MexSphere3d*>(impl.pSphere_.get());
}

void perRead(PerIstream& in, W4dLightImpl& impl)
{
    in >> impl.pOwner_;
    // The object being read into may already hold a renderer light. It is deleted and the pointer
    // cleared first, so that a read that fails does not leave a pointer to a deleted light.
    delete impl.pRenLight_;
    impl.pRenLight_ = nullptr;
    perReadOwnedPointer(in, impl.pRenLight_);
    in >> impl.switchedOn_ >> impl.enabled_;
    in >> impl.litEntities_;
    // The entities' own light lists are not stored with them, so the pairing cannot be made
    // again: a light read back lights no local list until it is given its entities anew.
    impl.litEntities_.clear();
    // Read through a plain pointer that starts as null and then handed to the smart pointer, which
    // deletes any colour held before. The sphere below is treated the same way.
    RenColour* pColour = nullptr;
    perReadOwnedPointer(in, pColour);
    impl.pBaseColour_.reset(pColour);
    in >> impl.plan_;
    in >> impl.planStartTime_;
    in >> impl.bounded_;
    MexSphere3d* pSphere = nullptr;
    perReadOwnedPointer(in, pSphere);
    impl.pSphere_.reset(pSphere);
}

void perWrite(PerOstream& out, const W4dLight& light)
{
    out << static_cast<const W4dEntity&>(light);
    Persistence& persistence = Persistence::instance();
    // Raw mode is on for the scope value alone and has to be switched off before the light's data.
    // The reader switches at the same two places, or the two sides would disagree about the
    // format.
    persistence.setRawMode(out, true);
    // A fixed 32-bit integer keeps the stored width independent of the enum's own type.
    out << static_cast<std::int32_t>(light.scope_);
    persistence.setRawMode(out, false);
    out << static_cast<const W4dLightImpl*>(light.pLightImpl_);
}

void perRead(PerIstream& in, W4dLight& light)
{
    in >> static_cast<W4dEntity&>(light);
    Persistence& persistence = Persistence::instance();
    persistence.setRawMode(in, true);
    std::int32_t scope = W4dLight::GLOBAL;
    in >> scope;
    persistence.setRawMode(in, false);
    // A number that is neither LOCAL nor DYNAMIC becomes GLOBAL, so scope_ ends up with a declared
    // value whatever the stream contained.
    light.scope_ = scope == W4dLight::LOCAL || scope == W4dLight::DYNAMIC ? W4dLight::Scope(scope) : W4dLight::GLOBAL;
    delete light.pLightImpl_;
    light.pLightImpl_ = nullptr;
    perReadOwnedPointer(in, light.pLightImpl_);
    // The steps below follow both pointers and register the light with the device, so a failed or
    // incomplete read stops here.
    if (in.failed() || !light.pLightImpl_ || !light.pLightImpl_->pRenLight_)
        return;
    W4dLightImpl& impl = *light.pLightImpl_;
    // A light comes back switched off whatever was stored. The enabled_ setting is kept, but with
    // switchedOn_ false effective_ becomes false too.
    impl.switchedOn_ = false;
    impl.culled_ = false;
    impl.pRenLight_->turnOff();
    impl.effective_ = impl.enabled_ && impl.switchedOn_;
    // The device has to be told of the newly read renderer light; without a scene manager this
    // step is skipped.
    if (W4dSceneManager* pManager = W4dManager::instance().sceneManager())
        pManager->pDevice()->addLight(impl.pRenLight_);
    // The read has replaced the renderer light, so the cached one must be refreshed.
    light.cacheRenLight();
}

void perWrite(PerOstream& out, const W4dDirectionalLight& light)
{
    out << static_cast<const W4dLight&>(light);
}

void perRead(PerIstream& in, W4dDirectionalLight& light)
{
    in >> static_cast<W4dLight&>(light);
}

void perWrite(PerOstream& out, const W4dPointLight& light)
{
    out << static_cast<const W4dLight&>(light);
}

void perRead(PerIstream& in, W4dPointLight& light)
{
    in >> static_cast<W4dLight&>(light);
}

void perWrite(PerOstream& out, const W4dLocalLightList& list)
{
    Persistence& persistence = Persistence::instance();
    persistence.setRawMode(out, true);
    // This flag announces that a list follows. The reader takes the entries only when it is true;
    // otherwise, or if the flag cannot be read, it starts from false and leaves its list as it
    // was.
    out << true;
    persistence.setRawMode(out, false);
    out << list.lights_;
}

void perRead(PerIstream& in, W4dLocalLightList& list)
{
    Persistence& persistence = Persistence::instance();
    persistence.setRawMode(in, true);
    bool exists = false;
    in >> exists;
    persistence.setRawMode(in, false);
    if (exists)
        in >> list.lights_;
}
