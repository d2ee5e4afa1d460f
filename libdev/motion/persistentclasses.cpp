#include "motion/persistentclasses.hpp"

#include "persistence/persistence.hpp"

PhysPersistentClasses::PhysPersistentClasses()
{
}

const PhysPersistentClasses& physRegisterPersistentClasses()
{
    // Never destroyed: it does nothing at exit.
    static const PhysPersistentClasses* const pClasses = new PhysPersistentClasses;
    return *pClasses;
}
