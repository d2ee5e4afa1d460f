#pragma once
// Registers the motion-plan classes that saved files hold behind base-class pointers. Only the
// first call registers; later calls return the same registration.

class PhysPersistentClasses
{
public:
    PhysPersistentClasses(const PhysPersistentClasses&) = delete;
    PhysPersistentClasses& operator=(const PhysPersistentClasses&) = delete;

private:
    PhysPersistentClasses();
    friend const PhysPersistentClasses& physRegisterPersistentClasses();
};

const PhysPersistentClasses& physRegisterPersistentClasses();
