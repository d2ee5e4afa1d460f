#include "game/screens/campaign/talismanvisual.hpp"

#include "game/screens/campaign/portmanteauartdata.hpp"

#include "game/screens/core/dialogart.hpp"
#include "game/screens/core/scaffoldrootbase.hpp"

#include "game/data/entityidregistry.hpp"
#include "game/data/spelldata.hpp"

#include "base/debugprint.hpp"
#include "containers/countedptr.hpp"
#include "maths/point2d.hpp"
#include "maths/point3d.hpp"
#include "maths/transform2d.hpp"
#include "maths/transform3d.hpp"
#include "render/material.hpp"
#include "render/materialvec.hpp"
#include "render/texmanager.hpp"
#include "render/texture.hpp"
#include "render/txwlayout.hpp"
#include "world/physicalobject.hpp"
#include "world/uvplans.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>

namespace
{
constexpr const char* WITHIN_LIMIT_TEXTURE = "pmtall_a.tga";
constexpr const char* OVER_LIMIT_TEXTURE = "pmrtal_a.tga";
// The picture's plan runs for the whole of any screen's life.
constexpr double PICTURE_DURATION = 30870080.0;
constexpr std::uint32_t PICTURE_ANIMATION_ID = 1;

// Created once, on first use, and kept for the run.
const RenTexture& ringTexture(const char* pName)
{
    static const RenTexture* pWithin = new RenTexture(RenTexManager::instance().createTexture(WITHIN_LIMIT_TEXTURE));
    static const RenTexture* pOver = new RenTexture(RenTexManager::instance().createTexture(OVER_LIMIT_TEXTURE));
    return pName == OVER_LIMIT_TEXTURE ? *pOver : *pWithin;
}

// A copy of the model under the root entity at the item transform, with an entity id of the GUI.
W4dEntity* modelCopy(const string& model, const VLGuiScaffoldRootBase& root, const MexTransform2d& position,
                     float depth)
{
    auto* pEntity = new W4dEntity(vlGuiArtPrototype(model, nullptr), root.rootEntity(),
                                  root.itemTransform(position, depth));
    VLPhysEntityIdRegistry::instance().assignGuiId(*pEntity);
    return pEntity;
}

void setNotSolid(W4dEntity& entity, bool notSolid)
{
    if (W4dPhysicalObject* pObject = entity.physicalObject())
        pObject->notSolid(notSolid ? 1 : 0);
}
} // namespace

VLGuiTalismanVisual::VLGuiTalismanVisual(const VLGuiPortmanteauArtData& artData, const VLGuiScaffoldRootBase& root,
                                         Alignment alignment, const MexTransform2d& position, float depth)
    : W4dEntity(vlGuiArtPrototype(artData.talismanModel(), nullptr), root.rootEntity(),
                root.itemTransform(position, depth)),
      pArtData_(&artData),
      pRoot_(&root)
{
    VLPhysEntityIdRegistry::instance().assignGuiId(*this);
    pRing_ = modelCopy(artData.manaRingModel(), root, position, depth + artData.manaRingRelativeDepth());
    pRing_->attachTo(this);
    pSpellEntity_ = modelCopy(artData.spellModel(), root, position, depth + artData.spellRelativeDepth());
    pSpellEntity_->attachTo(this);
    showAlignment(alignment);
}

// The ring and the spell entity are children: they go with the entity.
VLGuiTalismanVisual::~VLGuiTalismanVisual() = default;

void VLGuiTalismanVisual::showAlignment(Alignment alignment)
{
    pSpell_ = nullptr;
    std::size_t index = 0;
    if (pArtData_->defaultPlacement(alignment, &index))
        showPicture(index);
    updateRing();
}

void VLGuiTalismanVisual::showSpell(const VLPhysSpellData& spell)
{
    pSpell_ = &spell;
    const RenTexture& atlas = pArtData_->placeholderTexture();
    std::size_t index = 0;
    if (pArtData_->hasPlacements() && atlas.hasLayout() && atlas.layout()->find(spell.textureName().view(), index))
        showPicture(index);
    updateRing();
}

void VLGuiTalismanVisual::showNoSpell()
{
    pSpell_ = nullptr;
    updateRing();
}

bool VLGuiTalismanVisual::isOnSpell(const MexPoint2d& point) const
{
    MexPoint3d centre = globalTransform().position();
    pRoot_->rootEntity()->globalTransform().transformInverse(centre);
    const MexPoint2d here = pRoot_->scaffoldPoint(centre);
    const float dx = point.x() - here.x();
    const float dy = point.y() - here.y();
    const float radius = pArtData_->spellRadius();
    return dx * dx + dy * dy <= radius * radius;
}

void VLGuiTalismanVisual::setResting(bool resting)
{
    setNotSolid(*this, !resting);
    setNotSolid(*pSpellEntity_, !resting);
    for (std::size_t i = 0; i < N_SEGMENTS; ++i)
        if (W4dEntity* pSegment = segment(i))
            setNotSolid(*pSegment, !resting);
}

W4dEntity* VLGuiTalismanVisual::segment(std::size_t segment) const
{
    char name[16];
    std::snprintf(name, sizeof(name), "segment%02zu", segment);
    W4dEntity* pLink = nullptr;
    if (!pRing_->isComposite() || !pRing_->findLink(name, &pLink))
        return nullptr;
    return pLink;
}

bool VLGuiTalismanVisual::isSegmentVisible(std::size_t i) const
{
    const W4dEntity* pSegment = segment(i);
    return pSegment && pSegment->visible();
}

bool VLGuiTalismanVisual::pictureShown(std::size_t* pIndex) const
{
    if (hasPicture_)
        *pIndex = picture_;
    return hasPicture_;
}

void VLGuiTalismanVisual::showPicture(std::size_t index)
{
    if (!pArtData_->hasPlacements())
        return;
    pSpellEntity_->clearAnimation(PICTURE_ANIMATION_ID);
    addTextureWelderUVPlan(pSpellEntity_, pArtData_->placeholderTexture(), pArtData_->placeholderPlacement(), index,
                           0.0, 1, PICTURE_ANIMATION_ID, PICTURE_DURATION, 0);
    hasPicture_ = true;
    picture_ = index;
}

void VLGuiTalismanVisual::updateRing()
{
    const double f = pSpell_ ? pArtData_->costFraction(*pSpell_) : 0.0;
    std::size_t lastShown = 0;
    bool anyShown = true;
    if (f > 1.0)
    {
        if (!overLimit_)
        {
            overLimit_ = true;
            giveSegmentsTexture(OVER_LIMIT_TEXTURE);
        }
        lastShown = N_SEGMENTS - 1;
    }
    else if (f >= 0.04)
    {
        if (overLimit_)
        {
            overLimit_ = false;
            giveSegmentsTexture(WITHIN_LIMIT_TEXTURE);
        }
        lastShown = std::min<std::size_t>(std::size_t(f * 24.0), N_SEGMENTS - 1);
    }
    else
        anyShown = f > 0.0;

    for (std::size_t i = 0; i < N_SEGMENTS; ++i)
        if (W4dEntity* pSegment = segment(i))
            pSegment->visible(anyShown && i <= lastShown);
}

void VLGuiTalismanVisual::giveSegmentsTexture(const char* pName)
{
    const RenTexture& texture = ringTexture(pName);
    for (std::size_t i = 0; i < N_SEGMENTS; ++i)
    {
        W4dEntity* pSegment = segment(i);
        W4dPhysicalObject* pObject = pSegment ? pSegment->physicalObject() : nullptr;
        if (!pObject || pObject->nLevels() == 0)
            continue;
        const CtlCountedPtr<RenMaterialVec> own = pObject->materials(0);
        if (!own.isSet() || own->empty())
            continue;
        RenMaterial material = (*own)[0];
        material.makeUnique();
        material.setTexture(texture);
        CtlCountedPtr<RenMaterialVec> overrides(new RenMaterialVec(own->size()));
        for (std::size_t m = 0; m < own->size(); ++m)
            overrides->push_back(material);
        pObject->overrideMaterials(0, overrides);
    }
}

void VLGuiTalismanVisual::debugPrint(std::ostream& out) const
{
    baseWriteDebugStart(out, "VLGuiTalismanVisual", this);
    out << "over limit " << overLimit_ << std::endl;
    baseWriteDebugEnd(out, "VLGuiTalismanVisual", this);
}
