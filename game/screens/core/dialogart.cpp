#include "game/screens/core/dialogart.hpp"

#include "game/screens/core/dialogdata.hpp"
#include "game/screens/core/dialogdatarepository.hpp"
#include "game/screens/core/dialogitemdata.hpp"
#include "game/screens/core/scaffoldrootbase.hpp"

#include "base/debugprint.hpp"
#include "base/usererror.hpp"
#include "containers/countedptr.hpp"
#include "maths/transform2d.hpp"
#include "maths/transform3d.hpp"
#include "maths/vec3.hpp"
#include "render/scale.hpp"
#include "world/entityrepository.hpp"

#include <ostream>

namespace
{
// What the warning names: "item 'tag' of the dialog 'name'", or the model alone.
void describe(std::ostream& out, const string& model, const VLGuiDialogItemData* pItem)
{
    if (pItem)
    {
        const VLGuiDialogDataRepository& dialogs = VLGuiDialogDataRepository::instance();
        for (const string& name : dialogs.dialogNames())
        {
            const VLGuiDialogData& dialog = dialogs.dialogData(name);
            for (const string& tag : dialog.itemTags())
                if (&dialog.itemData(tag) == pItem)
                {
                    out << "The item '" << tag << "' of the dialog '" << dialog.name() << "' names the model '"
                        << model << "'";
                    return;
                }
        }
    }
    out << "The model '" << model << "' of a dialog part";
}

const W4dEntity& emptyPrototype()
{
    // Never destroyed: copies may be made until the end.
    static const W4dEntity* pEmpty = new W4dEntity();
    return *pEmpty;
}
} // namespace

const W4dEntity& vlGuiArtPrototype(const string& model, const VLGuiDialogItemData* pItem)
{
    CtlCountedPtr<W4dEntity> prototype;
    W4dEntityRepository::instance().prototypeEntity(&prototype, model);
    if (prototype.isSet())
        return *prototype;
    BaseUserError& errors = BaseUserError::instance();
    errors.setErrorType(BaseUserError::WARNING);
    describe(errors.stream(), model, pItem);
    errors.stream() << ", which the model repository does not know: it shows nothing" << std::endl;
    return emptyPrototype();
}

void vlGuiScaleArt(W4dEntity& art, const MexVec3& scale, const VLGuiScaffoldRootBase& root)
{
    art.scale(root.itemScale(scale), true);
    if (art.isComposite())
        art.updateBoundingVolume();
}

VLGuiDialogArt::VLGuiDialogArt(const VLGuiDialogItemData& item, const VLGuiScaffoldRootBase& root)
    : W4dEntity(vlGuiArtPrototype(item.model(), &item), root.rootEntity(),
                root.itemTransform(item.position(), item.depth()))
{
    vlGuiScaleArt(*this, item.scale(), root);
}

VLGuiDialogArt::VLGuiDialogArt(const string& model, const MexTransform2d& position, float depth, const MexVec3& scale,
                               const VLGuiScaffoldRootBase& root)
    : W4dEntity(vlGuiArtPrototype(model, nullptr), root.rootEntity(), root.itemTransform(position, depth))
{
    vlGuiScaleArt(*this, scale, root);
}

VLGuiDialogArt::~VLGuiDialogArt() = default;

void VLGuiDialogArt::debugPrint(std::ostream& out) const
{
    baseWriteDebugStart(out, "VLGuiDialogArt", this);
    baseWriteDebugEnd(out, "VLGuiDialogArt", this);
}
