#pragma once
// The mobile actor's class: looked up again by its name after a reload of the parameter data.

#include "containers/string.hpp"
#include "game/data/dataparser.hpp"
#include "persistence/constructor.hpp"

#include <iosfwd>

class PerIstream;
class PerOstream;
class VLPhysMobileActor;
class VLPhysMobileObjectData;

class VLPhysMobileActorImpl : public VLPhysDataObserver
{
public:
    VLPhysMobileActorImpl(VLPhysMobileActor* pOwner, const string& className);
    explicit VLPhysMobileActorImpl(PerConstructor) {}
    ~VLPhysMobileActorImpl() override;

    void dataReloaded() override;
    // Looks the class data up by the class name.
    void lookUpClass();

    static const char* perClassName() { return "VLPhysMobileActorImpl"; }
    friend void perWrite(PerOstream& out, const VLPhysMobileActorImpl& impl);
    friend void perRead(PerIstream& in, VLPhysMobileActorImpl& impl);
    friend std::ostream& operator<<(std::ostream& out, const VLPhysMobileActorImpl& impl);

    VLPhysMobileActor* pOwner = nullptr;
    // Not owned; null for a name that is no mobile class.
    const VLPhysMobileObjectData* pClassData = nullptr;
    string className;
    string initialClassName;
};
