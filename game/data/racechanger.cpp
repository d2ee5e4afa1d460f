/*
 * Finds the material substitution that shows an actor's model in a race's colours, building it on
 * first need. substitution() makes a key of model name, race and level and looks in the cache. On
 * a miss, build() computes the variants of all eight races together from the general data's
 * colours and the race map textures, and the lookup is repeated. The cache only grows, so pointers
 * handed out stay valid while the changer lives.
 */
#include "game/data/racechanger.hpp"

#include "base/debugprint.hpp"
#include "containers/vector.hpp"
#include "game/data/actor.hpp"
#include "game/data/dataparser.hpp"
#include "game/data/generaldata.hpp"
#include "game/data/racechangeractorspec.hpp"
#include "game/data/racemaps.hpp"
#include "world/entity.hpp"
#include "world/materialvariant.hpp"

#include <map>
#include <ostream>
#include <tuple>

VLPhysIRaceChangerActorSpec::VLPhysIRaceChangerActorSpec(const string& modelName, VLPhysRace race,
                                                         std::int32_t upgradeLevel)
    : modelName_(modelName), race_(race), upgradeLevel_(upgradeLevel)
{
}

bool VLPhysIRaceChangerActorSpec::operator<(const VLPhysIRaceChangerActorSpec& other) const
{
    // Named variables, because std::tie binds references and cannot take temporaries.
    const std::string_view name = modelName_;
    const std::string_view otherName = other.modelName_;
    return std::tie(race_, upgradeLevel_, name) < std::tie(other.race_, other.upgradeLevel_, otherName);
}

bool VLPhysIRaceChangerActorSpec::operator==(const VLPhysIRaceChangerActorSpec& other) const
{
    // Compares the same three fields as operator<, so that equality and the map's ordering agree.
    return race_ == other.race_ && upgradeLevel_ == other.upgradeLevel_ && modelName_ == other.modelName_;
}

std::ostream& operator<<(std::ostream& out, const VLPhysIRaceChangerActorSpec& key)
{
    return out << "VLPhysIRaceChangerActorSpec: " << key.modelName_ << ' ' << key.race_ << ' ' << key.upgradeLevel_;
}

// The cache and the work of filling it. Position k stands for race k + 1 in races, in the colours
// and in the maps, so these must keep one order.
class VLPhysRaceChangerBody
{
public:
    VLPhysRaceChangerBody()
    {
        races.reserve(10);
        for (int race = RACE_1; race <= RACE_8; ++race)
            races.push_back(static_cast<VLPhysRace>(race));
    }

    // The substitutions of the actor's model for every race at its upgrade level.
    void build(const VLPhysActor& actor, const string& modelName)
    {
        ++nBuilds;
        const VLPhysGeneralData& general = VLPhysDataParser::instance().generalData();
        W4dVariantColours colours;
        colours.reserve(races.size());
        for (VLPhysRace race : races)
        {
            const VLPhysRaceColour colour = general.raceColour(race);
            colours.push_back(W4dVariantColour{colour.hue, colour.saturation, colour.value});
        }
        const double referenceHue = general.raceColour(NO_RACE).hue;

        ctl_vector<RenTexture> keys;
        // Key i is the race-1 texture of row i, so keys and rows must both be copied in table
        // order.
        for (const RenTexture& key : vlPhysRaceMapKeys())
            keys.push_back(key);
        ctl_vector<ctl_vector<RenTexture>> rows;
        for (const VLPhysRaceMapRow& row : vlPhysRaceMapTable())
        {
            ctl_vector<RenTexture>& textures = rows.emplace_back();
            for (const RenTexture& texture : row)
                textures.push_back(texture);
        }

        W4dMaterialMaps maps;
        // Yields the maps in the order of the colours passed in, which is why maps[k] below
        // belongs to races[k].
        buildMaterialVariants(actor.entity(), referenceHue, colours, keys, rows, &maps);
        // The actor's own level, not the one asked of substitution(), as the entity shows the
        // model at this level.
        const auto level = static_cast<std::int32_t>(actor.upgradeLevel());
        for (std::size_t k = 0; k < races.size(); ++k)
            cache.emplace(VLPhysIRaceChangerActorSpec(modelName, races[k], level),
                          std::make_unique<W4dMaterialVariant>(actor.entity(), maps[k], &pool));
    }

    std::map<VLPhysIRaceChangerActorSpec, std::unique_ptr<W4dMaterialVariant>> cache;
    ctl_vector<VLPhysRace> races;
    W4dMaterialSetCache pool;
    std::size_t nBuilds = 0;
};

VLPhysRaceChanger& VLPhysRaceChanger::instance()
{
    static VLPhysRaceChanger changer;
    return changer;
}

VLPhysRaceChanger::VLPhysRaceChanger() : pBody_(std::make_unique<VLPhysRaceChangerBody>())
{
}

VLPhysRaceChanger::~VLPhysRaceChanger() = default;

const W4dMaterialVariant* VLPhysRaceChanger::substitution(const VLPhysActor& actor, VLPhysRace race,
                                                          std::uint32_t level)
{
    // build() makes entries for races 1 to 8 alone, so another race could only cause a useless
    // build.
    if (race < RACE_1 || race > RACE_8)
        return nullptr;
    string modelName;
    actor.entity().nameOut(&modelName);
    // The level is cast to the same type as in build(); the two keys must match exactly.
    const VLPhysIRaceChangerActorSpec key(modelName, race, static_cast<std::int32_t>(level));
    auto found = pBody_->cache.find(key);
    if (found == pBody_->cache.end())
    {
        pBody_->build(actor, modelName);
        // May still find nothing: for an actor at level 1 and a request for level 2, build() adds
        // level 1 entries and the answer is null, unless level 2 was cached earlier.
        found = pBody_->cache.find(key);
    }
    return found == pBody_->cache.end() ? nullptr : found->second.get();
}

std::size_t VLPhysRaceChanger::nBuilds() const
{
    return pBody_->nBuilds;
}

std::ostream& operator<<(std::ostream& out, const VLPhysRaceChanger& changer)
{
    baseWriteDebugStart(out, "VLPhysRaceChanger", &changer);
    out << changer.pBody_->cache.size() << " substitutions\n";
    baseWriteDebugEnd(out, "VLPhysRaceChanger", &changer);
    return out;
}
