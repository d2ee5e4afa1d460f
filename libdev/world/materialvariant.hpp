#pragma once
// Variants of one model: the same creature in each race's colours and textures. A material map
// per variant says which material takes another's place; W4dMaterialVariant turns one map into
// replacement material sets for a model and its links and gives them to any copy of that model.
// Meshes and a prototype's own materials are never changed: copies get override material sets.

#include "containers/countedptr.hpp"
#include "containers/pvector.hpp"
#include "containers/vector.hpp"
#include "render/material.hpp"
#include "render/materialvec.hpp"
#include "render/texture.hpp"
#include "utility/pooledstring.hpp"

#include <algorithm>
#include <iosfwd>
#include <map>
#include <memory>
#include <set>
#include <string_view>

class W4dEntity;

// Which material takes the place of which, in material order.
using W4dMaterialMap = std::map<RenMaterial, RenMaterial>;
using W4dMaterialMaps = ctl_vector<W4dMaterialMap>;

// The colour of one variant: a hue in degrees that the key hue turns into, and factors on the
// saturation and the value (each result at most 1).
struct W4dVariantColour
{
    double hue = 0.0;
    double saturation = 1.0;
    double value = 1.0;
};
using W4dVariantColours = ctl_vector<W4dVariantColour>;

using W4dMaterialVecPtr = CtlCountedPtr<RenMaterialVec>;

// Orders material vectors material by material; a vector that begins another is the smaller.
struct W4dMaterialVecLess
{
    bool operator()(const W4dMaterialVecPtr& a, const W4dMaterialVecPtr& b) const
    {
        return std::lexicographical_compare(a->begin(), a->end(), b->begin(), b->end());
    }
};
// Equal replacement sets are shared through it; its owner keeps it while variants are built.
using W4dMaterialSetCache = std::set<W4dMaterialVecPtr, W4dMaterialVecLess>;

// Within 10 degrees of each other, round the circle.
bool w4dHueMatches(double firstHue, double secondHue);

// One material map per variant colour, filled from the materials of the entity and its links.
// A material with a texture to swap maps, in variant j, to a copy with the j-th texture of that
// texture's replacement list (the last listing of a texture counts); its colours stay. Any other
// material whose diffuse or emissive hue matches the key hue maps to a copy whose matching colours
// turn to the variant's hue, saturation and value. A mapping already in a map stays.
void buildMaterialVariants(const W4dEntity& entity, double keyHue, const W4dVariantColours& colours,
                           const ctl_vector<RenTexture>& texturesToSwap,
                           const ctl_vector<ctl_vector<RenTexture>>& replacementTextures, W4dMaterialMaps* pMaps);

// The replacement material sets of one entity's visual, one per level of detail; a null set
// leaves its level as it is. Empty when the map changed nothing on the entity.
class W4dLodMaterialSet
{
public:
    W4dLodMaterialSet(const W4dEntity& entity, const W4dMaterialMap& map, W4dMaterialSetCache* pCache);
    W4dLodMaterialSet(const W4dLodMaterialSet&) = delete;
    W4dLodMaterialSet& operator=(const W4dLodMaterialSet&) = delete;
    ~W4dLodMaterialSet();

    bool isEmpty() const { return !levels_; }
    // Levels the set covers, null ones included.
    std::uint32_t nLevels() const;
    const W4dMaterialVecPtr& level(std::uint32_t index) const;
    // Gives each covered level of the entity's visual its set, unless the visual's level already
    // holds more materials; true when a level was given one.
    bool apply(W4dEntity& entity) const;

    friend std::ostream& operator<<(std::ostream&, const W4dLodMaterialSet&);

private:
    std::unique_ptr<ctl_vector<W4dMaterialVecPtr>> levels_;
};

class W4dMaterialVariant
{
public:
    // Sets for the entity and for each of its links that the map changes.
    W4dMaterialVariant(const W4dEntity& entity, const W4dMaterialMap& map, W4dMaterialSetCache* pCache);
    W4dMaterialVariant(const W4dMaterialVariant&) = delete;
    W4dMaterialVariant& operator=(const W4dMaterialVariant&) = delete;
    ~W4dMaterialVariant();

    // Applies the entity's set to the given copy and each link's set to its link of the same name
    // (missing links are passed over); true when anything was applied.
    bool applyToMatchingLinks(W4dEntity& entity) const;

    bool hasEntitySet() const { return pEntitySet_ != nullptr; }
    std::size_t nLinkSets() const { return linkSets_ ? linkSets_->size() : 0; }

    friend std::ostream& operator<<(std::ostream&, const W4dMaterialVariant&);

private:
    W4dLodMaterialSet* pEntitySet_ = nullptr;
    std::unique_ptr<ctl_vector<UtlPooledString>> linkNames_;
    // Owned, at the positions of the names.
    std::unique_ptr<ctl_pvector<W4dLodMaterialSet>> linkSets_;
};

// Gives level 0 of the entity's visual a set in which every material whose texture file name is
// longer than the prefix and begins with it (case ignored) takes the texture, which takes the
// replaced texture's one-bit-alpha mark. Without a visual, a composite does this on each of its
// links. True when a texture was replaced.
bool replaceTexturesWithPrefix(W4dEntity& entity, std::string_view prefix, const RenTexture& texture);
