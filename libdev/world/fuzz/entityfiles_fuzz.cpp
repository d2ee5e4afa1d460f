// Persisted entity files, read as the game reads them: through the entity repository, first for
// the names they provide, then whole; every prototype is asked for and the file unloaded again.

#include "persistence/persistence.hpp"
#include "render/persistentclasses.hpp"
#include "system/pathname.hpp"
#include "testsupport/fuzzsupport.hpp"
#include "world/entity.hpp"
#include "world/entityholder.hpp"
#include "world/entityrepository.hpp"
#include "world/ientityfiledata.hpp"
#include "world/persistentclasses.hpp"
#include "world/spacedata.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    static const bool registered = (w4dRegisterPersistentClasses(), renRegisterPersistentClasses(), true);
    (void)registered;
    const SysPathName path(fuzzsupport::writeInput("models.enf", pData, size));
    W4dEntityRepository& repository = W4dEntityRepository::instance();
    W4dEntityHolder names;
    names.load(path, false);
    repository.load(path, true);
    for (const W4dIEntityFileData* pRecord : names.fileData())
        if (pRecord)
        {
            CtlCountedPtr<W4dEntity> prototype;
            repository.prototypeEntity(&prototype, pRecord->name());
            W4dSpaceVisitor visitor;
            if (prototype.isSet())
                visitor.visitEntity(*prototype);
        }
    repository.unload(path);
    repository.clearAll();
    return 0;
}
