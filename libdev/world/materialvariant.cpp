/*
 * Builds recoloured or retextured versions of an entity's materials and puts them on entities.
 * First buildMaterialVariants fills one map per variant from original to replacement material. A
 * W4dMaterialVariant then applies one such map to the material lists of an entity and its links,
 * storing only the lists that change, and can later put them on any entity whose links have the
 * same names. Equal lists are shared through a cache that the caller supplies. Apart from this,
 * replaceTexturesWithPrefix swaps textures directly by file name.
 */
#include "world/materialvariant.hpp"

#include "maths/colourhsv.hpp"
#include "render/meshinstance.hpp"
#include "system/pathname.hpp"
#include "world/entity.hpp"
#include "world/entitymaterials.hpp"
#include "world/linkiterator.hpp"
#include "world/physicalobject.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ostream>

// Hues match within 10 degrees either way round the circle: 355 and 4 differ by 351, which counts
// as 9. Whole turns are dropped first, so a difference of 725 becomes 5. A difference that is not
// finite never matches.
bool w4dHueMatches(double firstHue, double secondHue)
{
    double d = std::fabs(secondHue - firstHue);
    if (!std::isfinite(d))
        return false;
    d = std::fmod(d, 360.0);
    return d <= 10.0 || d >= 350.0;
}

namespace
{
// The colour turned from the key hue to the variant's.
RenColour turned(const ColourHSV& colour, double keyHue, const W4dVariantColour& variant)
{
    // Keeps the colour's offset from the key hue: hue 125 with key 120 and variant hue 0 gives 5.
    // Saturation and value are factors capped at 1, so 0.8 times 1.5 gives 1.
    ColourHSV result;
    result.setHue(colour.hue() - keyHue + variant.hue);
    result.setSaturation(std::min(1.0, colour.saturation() * variant.saturation));
    result.setValue(std::min(1.0, colour.value() * variant.value));
    return result.toRGB();
}

// The last position of the texture in the list, or -1. A material without a texture is never
// one of them, even when a listed texture could not be loaded.
int lastPosition(const ctl_vector<RenTexture>& textures, const RenTexture& texture)
{
    if (texture.isNull())
        return -1;
    // Counts down so that the last match wins. The test comes before the decrement, so position 0
    // is reached and an empty list is skipped.
    for (std::size_t i = textures.size(); i-- > 0;)
        if (textures[i] == texture)
            return static_cast<int>(i);
    return -1;
}
} // namespace

void buildMaterialVariants(const W4dEntity& entity, double keyHue, const W4dVariantColours& colours,
                           const ctl_vector<RenTexture>& texturesToSwap,
                           const ctl_vector<ctl_vector<RenTexture>>& replacementTextures, W4dMaterialMaps* pMaps)
{
    // The maps are matched to the variants by position. The list grows when it is too short but is
    // never cut, so maps already there stay.
    const std::size_t nVariants = colours.size();
    if (pMaps->size() < nVariants)
        pMaps->resize(nVariants);

    RenMeshInstance::MaterialSet materials;
    w4dCollectMaterials(entity, &materials);
    for (const RenMaterial& material : materials)
    {
        ColourHSV diffuse;
        diffuse.fromRGB(material.diffuse());
        ColourHSV emissive;
        emissive.fromRGB(material.emissive());

        // A listed texture takes precedence over hue: such a material is handled here alone and is
        // not recoloured, even if its hue matches the key.
        const int swap = lastPosition(texturesToSwap, material.texture());
        if (swap >= 0)
        {
            // The position in texturesToSwap selects the row of replacements and the variant
            // selects the entry in it. A missing row leaves the material unmapped for every
            // variant.
            const ctl_vector<RenTexture>* pReplacements =
                std::size_t(swap) < replacementTextures.size() ? &replacementTextures[std::size_t(swap)] : nullptr;
            for (std::size_t j = 0; j < nVariants; ++j)
            {
                // A list shorter than the variants leaves the later variants unmapped.
                if (!pReplacements || j >= pReplacements->size())
                    continue;
                RenMaterial copy = material;
                copy.setTexture((*pReplacements)[j]);
                (*pMaps)[j].insert({material, copy});
            }
            continue;
        }

        // With no hue in either colour, as in a grey, there is nothing to turn.
        if (!diffuse.hueDefined() && !emissive.hueDefined())
            continue;
        const double diffuseHue = diffuse.hueDefined() ? diffuse.hue() : 0.0;
        const double emissiveHue = emissive.hueDefined() ? emissive.hue() : 0.0;
        if (!w4dHueMatches(diffuseHue, keyHue) && !w4dHueMatches(emissiveHue, keyHue))
            continue;
        // Each colour is judged by itself, so one may turn while the other stays. Asking again for
        // a defined hue matters because an undefined one was counted as 0 above, which could match
        // a key near 0.
        const bool turnDiffuse = diffuse.hueDefined() && w4dHueMatches(diffuse.hue(), keyHue);
        const bool turnEmissive = emissive.hueDefined() && w4dHueMatches(emissive.hue(), keyHue);
        for (std::size_t j = 0; j < nVariants; ++j)
        {
            RenMaterial copy = material;
            if (turnDiffuse)
                copy.setDiffuse(turned(diffuse, keyHue, colours[j]));
            if (turnEmissive)
                copy.setEmissive(turned(emissive, keyHue, colours[j]));
            (*pMaps)[j].insert({material, copy});
        }
    }
}

// Stores one entry per level, with an unset pointer for a level that has no materials or in which
// the map replaces none. Unless some level changes, levels_ stays null and the set is empty.
W4dLodMaterialSet::W4dLodMaterialSet(const W4dEntity& entity, const W4dMaterialMap& map, W4dMaterialSetCache* pCache)
{
    if (!entity.hasImplementation() || !entity.hasPhysicalObject())
        return;
    const W4dPhysicalObject& visual = *entity.physicalObject();
    const std::uint32_t n = visual.nLevels();
    auto levels = std::make_unique<ctl_vector<W4dMaterialVecPtr>>();
    levels->reserve(n);
    bool anyReplaced = false;
    for (std::uint32_t i = 0; i < n; ++i)
    {
        const W4dMaterialVecPtr current = visual.materials(i);
        if (!current.isSet())
        {
            levels->push_back(W4dMaterialVecPtr());
            continue;
        }
        // Works on a copy, as the list in use belongs to the visual and must not change here.
        W4dMaterialVecPtr replaced(new RenMaterialVec(*current));
        bool changed = false;
        for (RenMaterial& material : *replaced)
        {
            const auto found = map.find(material);
            if (found != map.end())
            {
                material = found->second;
                changed = true;
            }
        }
        if (!changed)
        {
            levels->push_back(W4dMaterialVecPtr());
            continue;
        }
        anyReplaced = true;
        // The cache hands back the list it already holds when an equal one is there, so the new
        // copy is dropped and the lists are shared.
        levels->push_back(*pCache->insert(replaced).first);
    }
    if (anyReplaced)
        levels_ = std::move(levels);
}

W4dLodMaterialSet::~W4dLodMaterialSet() = default;

std::uint32_t W4dLodMaterialSet::nLevels() const
{
    return levels_ ? static_cast<std::uint32_t>(levels_->size()) : 0;
}

const W4dMaterialVecPtr& W4dLodMaterialSet::level(std::uint32_t index) const
{
    // Unchecked: the set must not be empty and the index must be below nLevels().
    return (*levels_)[index];
}

bool W4dLodMaterialSet::apply(W4dEntity& entity) const
{
    if (!levels_ || !entity.hasImplementation() || !entity.hasPhysicalObject())
        return false;
    W4dPhysicalObject& visual = *entity.physicalObject();
    // The entity may have fewer or more levels than the one the set was built from; only the
    // levels both have are visited.
    const std::uint32_t n = std::min(nLevels(), visual.nLevels());
    bool applied = false;
    for (std::uint32_t i = 0; i < n; ++i)
    {
        const W4dMaterialVecPtr& stored = (*levels_)[i];
        if (!stored.isSet())
            continue;
        const W4dMaterialVecPtr current = visual.materials(i);
        // A stored list that is too short would leave some materials without a replacement, so a
        // level with 5 materials is skipped when the stored list has 3. A longer stored list is
        // accepted.
        if (current.isSet() && current->size() > stored->size())
            continue;
        visual.overrideMaterials(i, stored);
        applied = true;
    }
    return applied;
}

std::ostream& operator<<(std::ostream& out, const W4dLodMaterialSet& set)
{
    out << "W4dLodMaterialSet";
    if (set.isEmpty())
        return out << " empty";
    for (std::uint32_t i = 0; i < set.nLevels(); ++i)
    {
        out << " [" << i << "] ";
        if (set.level(i).isSet())
            out << set.level(i)->size() << " materials";
        else
            out << "unchanged";
    }
    return out;
}

// Sets that turn out empty are deleted at once, so pEntitySet_ and the link lists hold only sets
// with something to apply.
W4dMaterialVariant::W4dMaterialVariant(const W4dEntity& entity, const W4dMaterialMap& map, W4dMaterialSetCache* pCache)
{
    auto* pOwn = new W4dLodMaterialSet(entity, map, pCache);
    if (pOwn->isEmpty())
        delete pOwn;
    else
        pEntitySet_ = pOwn;

    for (W4dLinkIterator it(entity); !it.isFinished(); ++it)
    {
        const W4dEntity* pLink = it.current();
        if (!pLink)
            continue;
        auto* pSet = new W4dLodMaterialSet(*pLink, map, pCache);
        if (pSet->isEmpty())
        {
            delete pSet;
            continue;
        }
        // Both lists are made with the first useful link and grow together: name i belongs to set
        // i.
        if (!linkSets_)
        {
            linkNames_ = std::make_unique<ctl_vector<UtlPooledString>>();
            linkSets_ = std::make_unique<ctl_pvector<W4dLodMaterialSet>>();
        }
        linkNames_->push_back(pLink->name());
        linkSets_->push_back(pSet);
    }
}

// The variant owns its sets, and the list of links holds plain pointers, so each is deleted here.
W4dMaterialVariant::~W4dMaterialVariant()
{
    delete pEntitySet_;
    if (linkSets_)
        for (W4dLodMaterialSet* pSet : *linkSets_)
            delete pSet;
}

// The result is true once there is a set for the entity itself or a stored link name is found.
// What the sets' own apply() returns is not passed on, so true does not prove that a material
// changed.
bool W4dMaterialVariant::applyToMatchingLinks(W4dEntity& entity) const
{
    bool applied = false;
    if (pEntitySet_)
    {
        pEntitySet_->apply(entity);
        applied = true;
    }
    if (linkSets_)
        for (std::size_t i = 0; i < linkSets_->size(); ++i)
        {
            W4dEntity* pLink = nullptr;
            // Links are found by name, so the target may be another entity than the one the
            // variant was built from. Names it lacks are passed over.
            if (entity.findLinkByPooledName((*linkNames_)[i], &pLink))
            {
                (*linkSets_)[i]->apply(*pLink);
                applied = true;
            }
        }
    return applied;
}

std::ostream& operator<<(std::ostream& out, const W4dMaterialVariant& variant)
{
    out << "W4dMaterialVariant";
    if (variant.pEntitySet_)
        out << " entity: " << *variant.pEntitySet_;
    if (variant.linkSets_)
        for (std::size_t i = 0; i < variant.linkSets_->size(); ++i)
            out << " link " << (*variant.linkNames_)[i] << ": " << *(*variant.linkSets_)[i];
    return out;
}

namespace
{
bool beginsWithIgnoringCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
        return false;
    // The casts are needed because std::tolower is undefined for negative char values.
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}
} // namespace

// An entity without a physical object hands the work down to its links, recursively. One that has
// a physical object is changed itself, and its links are not visited.
bool replaceTexturesWithPrefix(W4dEntity& entity, std::string_view prefix, const RenTexture& texture)
{
    if (!entity.hasImplementation())
        return false;
    if (!entity.hasPhysicalObject())
    {
        bool replaced = false;
        // The recursive call stands to the left of the ||, so it runs for each link even after an
        // earlier one has succeeded.
        for (W4dLinkIterator it(entity); !it.isFinished(); ++it)
            if (W4dEntity* pLink = it.current())
                replaced = replaceTexturesWithPrefix(*pLink, prefix, texture) || replaced;
        return replaced;
    }

    W4dPhysicalObject& visual = *entity.physicalObject();
    if (visual.nLevels() == 0)
        return false;
    // Only level 0 is read and overridden; other levels keep their materials.
    const W4dMaterialVecPtr current = visual.materials(0);
    const std::size_t n = current.isSet() ? current->size() : 0;
    W4dMaterialVecPtr result(new RenMaterialVec(n));
    bool replaced = false;
    for (std::size_t i = 0; i < n; ++i)
    {
        RenMaterial material = (*current)[i];
        // Detaches the copy before its texture is set, so the change does not reach the material
        // in use.
        material.makeUnique();
        const RenTexture& old = material.texture();
        const string name = old.isNull() ? string() : SysPathName(old.fileName()).filename();
        // The name must be longer than the prefix, so a file named exactly like the prefix is left
        // alone, and so is a material without a texture, whose name is empty.
        if (name.size() > prefix.size() && beginsWithIgnoringCase(std::string_view(name), prefix))
        {
            RenTexture replacement = texture;
            // The old texture's one-bit alpha setting is carried over. It has to be read before
            // setTexture, as old may refer to the texture held by this very material.
            replacement.setOneBitAlpha(old.oneBitAlpha());
            material.setTexture(replacement);
            replaced = true;
        }
        result->push_back(material);
    }
    // The override is set even when no texture matched; only the return value tells whether one
    // did.
    visual.overrideMaterials(0, result);
    return replaced;
}
