/*
 * Turns one spell entry of the data file into a read-only record that the rest of the game
 * queries. Constructing a VLPhysSpellData builds a VLPhysSpellDataImpl, whose constructor
 * registers the keywords with a block parser, runs it, and then converts the collected texts into
 * enumeration values, string ids and effect objects. While the parser runs it calls back into the
 * same object's parse() for the three nested entries. Reading also has an effect outside the
 * record: a saving throw goes into the shared VLPhysSavingThrowTable. The accessors only hand out
 * stored values, and an optional part may be fetched only after its "has" method returned true.
 */
#include "game/data/spelldata.hpp"

#include "base/debugprint.hpp"
#include "game/data/blockparser.hpp"
#include "game/data/dataerror.hpp"
#include "game/data/extraspelldata.hpp"
#include "game/data/savingthrowtable.hpp"
#include "game/data/stringidtable.hpp"
#include "game/data/textvalues.hpp"
#include "game/data/weapondata.hpp"
#include "utility/linetokeniser.hpp"
#include "world/animationtable.hpp"
#include "world/entity.hpp"
#include "world/entityrepository.hpp"

#include <array>
#include <ostream>

namespace
{
// The position of a word is its enumeration value, so the order must match SpellClass in the
// header. "DAMAGING" stands at position 2 and DAMAGING is 2; a name inserted in only one of the
// two lists shifts the meaning of those after it.
constexpr std::array<std::string_view, 23> spellClassNames = {
    "SUMMON",       "HEAL",       "DAMAGING", "BLOODLUST",    "SUBVERSION", "JUDGEMENT", "RAISE_DEAD", "FEAR",
    "DISENCHANT",   "EXCALIBUR",  "SCYTHIAN_BOW", "PESTILENCE", "LURE",     "INVISIBILITY", "BURY",     "TORNADO",
    "TELEPORT",     "HASTE",      "MORPH",    "GORGON_STARE", "MAGIC_EYE",  "IRON_SKIN", "GOOEY_BLOB"};
// Same rule as above: the positions must match SpellEffectPlacement.
constexpr std::array<std::string_view, 5> placementNames = {"AT_LOCATION", "AT_TARGET_CENTRE", "AT_TARGET_TOP",
                                                            "AT_TARGET_BASE", "APPLIED_TO_TARGET"};

// Finds a word by linear search and returns its position in the table. The names have to be in
// upper case, since only the word is converted before the comparison: "heal" becomes "HEAL" and
// gives 1.
template <std::size_t N>
std::int32_t codeOf(const std::array<std::string_view, N>& names, std::string_view word)
{
    const string upper = vlPhysUpperCased(word);
    for (std::size_t i = 0; i < N; ++i)
        if (names[i] == std::string_view(upper.c_str()))
            return static_cast<std::int32_t>(i);
    // An unknown word cannot be told apart from the first name, because both give 0.
    return 0;
}

// The texts a victim stage is read from.
struct VictimStageText
{
    // The members are filled by the parser under one keyword prefix per stage, and turned into a
    // VLPhysEnhancedSpellEffectData once the whole entry has been read.
    string effect;
    // Decides whether the stage exists at all; an animation, placement or shift given without an
    // effect is dropped.
    bool effectFound = false;
    string animation;
    string placement;
    float zShift = 0.0f;
    bool facesCamera = false;
};
} // namespace

// The cast holds because codeOf returns only positions within the table, each of which is a
// SpellClass value.
SpellClass spellClassFromName(std::string_view word)
{
    return static_cast<SpellClass>(codeOf(spellClassNames, word));
}

SpellEffectPlacement spellEffectPlacementFromName(std::string_view word)
{
    return static_cast<SpellEffectPlacement>(codeOf(placementNames, word));
}

VLPhysBasicSpellEffectData::VLPhysBasicSpellEffectData(const string& effectName, const string& animationName)
    : effectName_(effectName), animationName_(animationName)
{
}

// Resolves the names through the entity repository on first use instead of at construction, so
// that reading the data does not need the models. The members it changes are mutable because the
// method is const to its callers.
W4dEntityAnimation* VLPhysBasicSpellEffectData::animation() const
{
    if (!animationLookedUp_)
    {
        // Set before the search, so a failure is remembered too. If the model or animation cannot
        // be found on the first call, later calls return null without looking again, even if the
        // model has become available since.
        animationLookedUp_ = true;
        CtlCountedPtr<W4dEntity> prototype;
        W4dEntityRepository::instance().prototypeEntity(&prototype, effectName_);
        if (prototype.isSet() && prototype->hasAnimations())
        {
            // The table belongs to the prototype; the reference is only used while the local
            // prototype pointer holds the entity.
            const CtlCountedPtr<W4dAnimationTable>& table = *prototype->animations();
            W4dEntityAnimation* pFound = nullptr;
            if (table->animation(std::string_view(animationName_.c_str()), &pFound))
            {
                // Stored together with the raw pointer below, which points to an animation of this
                // table and owns nothing. Replacing one without the other would break that
                // pairing.
                animationTable_ = table;
                pAnimation_ = pFound;
            }
        }
    }
    return pAnimation_;
}

std::ostream& operator<<(std::ostream& out, const VLPhysBasicSpellEffectData& data)
{
    baseWriteDebugStart(out, "VLPhysBasicSpellEffectData", &data);
    baseWriteDebugEnd(out, "VLPhysBasicSpellEffectData", &data);
    return out;
}

// The base holds the names and the camera flag, which starts as false and is set afterwards
// through setFacesCamera().
VLPhysEnhancedSpellEffectData::VLPhysEnhancedSpellEffectData(const string& effectName, const string& animationName,
                                                             SpellEffectPlacement placement, float zShift)
    : VLPhysBasicSpellEffectData(effectName, animationName), placement_(placement), zShift_(zShift)
{
}

std::ostream& operator<<(std::ostream& out, const VLPhysEnhancedSpellEffectData& data)
{
    baseWriteDebugStart(out, "VLPhysEnhancedSpellEffectData", &data);
    baseWriteDebugEnd(out, "VLPhysEnhancedSpellEffectData", &data);
    return out;
}

// Holds the values behind VLPhysSpellData and keeps them out of the header. It is a parser handler
// itself so that the nested entries can be written straight into its members while the constructor
// is still running.
class VLPhysSpellDataImpl : public UtilityParserHandler
{
public:
    explicit VLPhysSpellDataImpl(UtlLineTokeniser& tokeniser);

    // Called by the block parser for the keywords registered with addCustom, not by users of the
    // spell data.
    bool parse(UtlLineTokeniser& tokeniser) override;

    string name;
    // Not read from the entry; it stays 0 until setIndex() is called.
    std::int32_t index = 0;
    SpellClass spellClass = SUMMON;
    std::int32_t alignment = LAW;
    string associatedIngredient;
    string textureName;
    std::int32_t displayStringId = 0;
    std::int32_t descriptionStringId = 0;
    // No default in the file's terms: a spell that leaves them out is harmless, free and aimed
    // at a location.
    bool aggressive = false;
    std::int32_t cost = 0;
    double deliveryToImpactDelay = 0.0;
    double impactToLogicalDetonationDelay = 0.0;
    double attemptToSucceedDelay = 0.0;
    std::int32_t targetKind = LOCATION;
    // A null effect pointer means that the entry named no effect for that stage, and the "has"
    // accessors test exactly this.
    std::unique_ptr<VLPhysBasicSpellEffectData> pCastEffect;
    std::unique_ptr<VLPhysBasicSpellEffectData> pDeliveryEffect;
    std::unique_ptr<VLPhysBasicSpellEffectData> pImpactEffect;
    std::unique_ptr<VLPhysEnhancedSpellEffectData> pVictimAttemptedEffect;
    std::unique_ptr<VLPhysEnhancedSpellEffectData> pVictimAttemptedAuxilliaryEffect;
    std::unique_ptr<VLPhysEnhancedSpellEffectData> pVictimSucceededEffect;
    std::unique_ptr<VLPhysEnhancedSpellEffectData> pVictimAftermathEffect;
    bool victimEffectDurationGiven = false;
    double victimEffectLogicalDuration = 0.0;
    std::int32_t numberInBurst = 1;
    // Derived from the burst duration and count after parsing; no keyword sets it directly.
    double multiBurstInterval = 0.0;
    float multiBurstRadius = 0.0f;
    float areaEffectInitialRadius = 0.0f;
    float areaEffectFinalRadius = 1.0f;
    float areaEffectExpansionInterval = 1.0f;
    float areaEffectHeight = 0.0f;
    bool firesProjectile = false;
    string weaponName;
    bool summonsGiven = false;
    string summons;
    float rangeIfNonProjectile = 0.0f;
    // One field for both DamageValue and HealValue, so a spell cannot carry two different amounts.
    std::int32_t damageOrHealValue = 0;
    float detonationRadius = 0.0f;
    float actorStatsMultiplier = 1.0f;
    bool multiBurstGiven = false;
    bool areaEffectGiven = false;
    bool subSpellGiven = false;
    string subSpell;
    float damageProportion = 0.0f;
    double createdObjectDuration = 0.0;
    std::unique_ptr<VLPhysBurnData> pBurnData;
    bool causesEnchantments = false;
    bool affectsNonCreatures = false;
    std::unique_ptr<VLPhysExtraSpellData> pExtraSpellData;
    bool disableWhenControlLimitReached = false;
    bool avoidanceAreaGiven = false;
    float avoidanceRadius = 0.0f;
    float avoidanceDanger = 1.0f;
    double avoidanceDuration = 0.0;
    bool avoidanceEnemiesOnly = false;
    bool disableIndoors = false;
    bool expiryTimerGiven = false;
    float expiryTimer = 0.0f;
    // Kept optional so that an entry without an ExpiryAnim differs from one that names it.
    std::optional<string> expiryAnimation;
};

// Works in three steps: register each keyword with the address of its target, run the parser, then
// derive the members that depend on several texts or flags. The locals must stay alive until the
// parser has run, as it writes through their addresses.
VLPhysSpellDataImpl::VLPhysSpellDataImpl(UtlLineTokeniser& tokeniser)
{
    string spellClassText;
    string alignmentText;
    string displayString;
    string descriptionString;
    string targetedAt;
    bool targetedAtFound = false;
    string castEffect, castAnimation, deliveryEffect, deliveryAnimation, impactEffect, impactAnimation;
    bool castFound = false, deliveryFound = false, impactFound = false;
    bool deliveryFacesCamera = false, impactFacesCamera = false;
    VictimStageText attempted, auxilliary, succeeded, aftermath;
    float multiBurstDuration = 0.0f;
    std::int32_t savingThrow = 0;
    bool savingThrowFound = false;
    bool summonsFound = false, subSpellFound = false, expiryAnimFound = false;
    string expiryAnim;
    // A shared target for the "found" flags that nobody reads. Many keywords write to it, so its
    // value tells nothing; a keyword whose presence matters needs a flag of its own.
    bool unused = false;

    VLPhysBlockParser parser(tokeniser, false);
    // Passing this from the constructor works because the members are already initialised when the
    // body starts, and the virtual parse() resolves to this class here.
    parser.addCustom("burndata", this);
    parser.addCustom("extraspelldata", this);
    parser.addCustom("avoidancearea", this);

    parser.addString("name", &name, &unused);
    parser.addString("spellclass", &spellClassText, &unused);
    parser.addString("alignment", &alignmentText, &unused);
    parser.addString("associatedingredient", &associatedIngredient, &unused);
    parser.addString("texturename", &textureName, &unused);
    parser.addString("displaystring", &displayString, &unused);
    parser.addString("descriptionstring", &descriptionString, &unused);
    parser.addBool("aggressive?", &aggressive, &unused);
    parser.addInt("cost", &cost, &unused);
    parser.addString("targetedat", &targetedAt, &targetedAtFound);
    parser.addString("casteffect", &castEffect, &castFound);
    parser.addString("castanimation", &castAnimation, &unused);
    parser.addString("deliveryeffect", &deliveryEffect, &deliveryFound);
    parser.addString("deliveryanimation", &deliveryAnimation, &unused);
    // Where the last argument is a plain value instead of a flag, it equals the initial value of
    // the target. Change both together when a default changes.
    parser.addBool("deliveryanimationfacescamera", &deliveryFacesCamera, false);
    parser.addString("impacteffect", &impactEffect, &impactFound);
    parser.addString("impactanimation", &impactAnimation, &unused);
    parser.addBool("impactanimationfacescamera", &impactFacesCamera, false);
    // The prefixes are parts of data file keywords, so the spelling "auxilliary" has to stay as it
    // is for existing entries to match.
    const std::pair<const char*, VictimStageText*> stages[] = {{"victimattempted", &attempted},
                                                              {"victimattemptedauxilliary", &auxilliary},
                                                              {"victimsucceeded", &succeeded},
                                                              {"victimaftermath", &aftermath}};
    for (const auto& [prefix, pStage] : stages)
    {
        // Five keywords are built from each prefix: "victimsucceeded" gives
        // "victimsucceededeffect", "victimsucceededanimation", "victimsucceededanimationtype",
        // "victimsucceededzshift" and "victimsucceededanimationfacescamera".
        const std::string p(prefix);
        parser.addString(p + "effect", &pStage->effect, &pStage->effectFound);
        parser.addString(p + "animation", &pStage->animation, &unused);
        parser.addString(p + "animationtype", &pStage->placement, &unused);
        parser.addFloat(p + "zshift", &pStage->zShift, 0.0f);
        parser.addBool(p + "animationfacescamera", &pStage->facesCamera, false);
    }
    parser.addDouble("deliverytoimpactdelay", &deliveryToImpactDelay, &unused);
    parser.addInt("numberinburst", &numberInBurst, 1);
    parser.addFloat("multiburstduration", &multiBurstDuration, 0.0f);
    parser.addDouble("impacttologicaldetonationdelay", &impactToLogicalDetonationDelay, &unused);
    parser.addFloat("areaeffectfinalradius", &areaEffectFinalRadius, 1.0f);
    parser.addFloat("areaeffectexpansioninterval", &areaEffectExpansionInterval, 1.0f);
    parser.addBool("firesprojectile?", &firesProjectile, &unused);
    parser.addString("weaponname", &weaponName, &unused);
    parser.addString("summons", &summons, &summonsFound);
    parser.addFloat("rangeifnonprojectile", &rangeIfNonProjectile, &unused);
    parser.addDouble("attemptaffecttosucceedaffectdelay", &attemptToSucceedDelay, &unused);
    // Both amount keywords write to the same member; the spell class tells the reader of the value
    // how to apply it.
    parser.addInt("damagevalue", &damageOrHealValue, &unused);
    parser.addInt("healvalue", &damageOrHealValue, &unused);
    parser.addFloat("detonationradius", &detonationRadius, &unused);
    parser.addFloat("actorstatsmultiplier", &actorStatsMultiplier, 1.0f);
    parser.addDouble("victimeffectlogicalduration", &victimEffectLogicalDuration, &victimEffectDurationGiven);
    // The presence of the radius, not the count or the duration, is what marks a spell as
    // multi-burst.
    parser.addFloat("multiburstradius", &multiBurstRadius, &multiBurstGiven);
    bool initialRadiusFound = false;
    bool heightFound = false;
    parser.addFloat("areaeffectinitialradius", &areaEffectInitialRadius, &initialRadiusFound);
    parser.addFloat("areaeffectheight", &areaEffectHeight, &heightFound);
    parser.addString("subspell", &subSpell, &subSpellFound);
    parser.addFloat("damageproportion", &damageProportion, 0.0f);
    parser.addDouble("createdobjectduration", &createdObjectDuration, &unused);
    parser.addBool("causesenchantments?", &causesEnchantments, &unused);
    parser.addBool("affectsnoncreatures?", &affectsNonCreatures, &unused);
    parser.addInt("savingthrow", &savingThrow, &savingThrowFound);
    parser.addBool("disablewhencontrollimitreached", &disableWhenControlLimitReached, false);
    parser.addBool("disableindoors", &disableIndoors, false);
    parser.addFloat("expirytimer", &expiryTimer, &expiryTimerGiven);
    parser.addString("expiryanim", &expiryAnim, &expiryAnimFound);
    // The targets hold their final values only after this call, so everything derived from them
    // has to come below it. The nested entries have been read as well when it returns.
    parser.parse();

    summonsGiven = summonsFound;
    subSpellGiven = subSpellFound;
    // Either the initial radius or the height makes an area spell. The final radius and the
    // expansion interval do not count, as they have usable defaults of 1.
    areaEffectGiven = initialRadiusFound || heightFound;

    spellClass = spellClassFromName(spellClassText);
    VLPhysStringIdTable& strings = VLPhysStringIdTable::instance();
    // The texts are resolved to ids once, here; the record keeps only the ids and not the texts.
    displayStringId = strings.id(displayString);
    descriptionStringId = strings.id(descriptionString);
    // A word other than the three known ones leaves the target at its initial LOCATION, the same
    // as an entry without TargetedAt.
    if (targetedAtFound)
    {
        const string upper = vlPhysUpperCased(targetedAt);
        if (upper == "ACTOR")
            targetKind = ACTOR;
        else if (upper == "LOCATION")
            targetKind = LOCATION;
        else if (upper == "CORPSE")
            targetKind = CORPSE;
    }
    alignment = alignmentFromName(alignmentText);

    if (castFound)
    {
        pCastEffect = std::make_unique<VLPhysBasicSpellEffectData>(castEffect, castAnimation);
        // The cast effect has no camera keyword, unlike the delivery and impact effects; it faces
        // the camera in every spell.
        pCastEffect->setFacesCamera(true);
    }
    if (deliveryFound)
    {
        pDeliveryEffect = std::make_unique<VLPhysBasicSpellEffectData>(deliveryEffect, deliveryAnimation);
        pDeliveryEffect->setFacesCamera(deliveryFacesCamera);
    }
    if (impactFound)
    {
        pImpactEffect = std::make_unique<VLPhysBasicSpellEffectData>(impactEffect, impactAnimation);
        pImpactEffect->setFacesCamera(impactFacesCamera);
    }
    // Pairs each collected text with the member that will own the effect. The order of the rows
    // has no meaning, but each text must stand beside its own member.
    const std::pair<const VictimStageText*, std::unique_ptr<VLPhysEnhancedSpellEffectData>*> victimStages[] = {
        {&attempted, &pVictimAttemptedEffect},
        {&auxilliary, &pVictimAttemptedAuxilliaryEffect},
        {&succeeded, &pVictimSucceededEffect},
        {&aftermath, &pVictimAftermathEffect}};
    for (const auto& [pText, ppEffect] : victimStages)
        if (pText->effectFound)
        {
            *ppEffect = std::make_unique<VLPhysEnhancedSpellEffectData>(
                pText->effect, pText->animation, spellEffectPlacementFromName(pText->placement), pText->zShift);
            (*ppEffect)->setFacesCamera(pText->facesCamera);
        }

    // With 5 bursts over a duration of 2.0 there are 4 gaps, so the interval is 2.0 / 4 = 0.5. The
    // test for more than one burst also keeps the divisor from being zero or negative.
    if (multiBurstGiven)
    {
        // The interval spreads the bursts over the duration; a single burst has none.
        if (numberInBurst > 1)
            multiBurstInterval = static_cast<double>(multiBurstDuration) / (numberInBurst - 1);
        else
        {
            vlPhysReportDataError(tokeniser, "spell " + std::string(name.c_str()) +
                                                 ": MultiBurstRadius needs NumberInBurst above 1");
            // From here on the spell counts as a single burst: isMultiBurst() returns false and
            // the interval stays 0, although the radius that was read is kept.
            multiBurstGiven = false;
        }
    }
    // Filed under the spell's name in the shared table, so it outlives this object, and reading a
    // spell of the same name again replaces the base. It has to follow the parser run, which
    // supplies the name.
    if (savingThrowFound)
        VLPhysSavingThrowTable::instance().set(name, savingThrow);
    // The two keywords are not symmetric. An animation without a timer is stored silently, while a
    // timer without an animation is reported but stays set, so hasExpiryTimer() can be true while
    // expiryAnimation() is empty.
    if (expiryAnimFound)
        expiryAnimation = expiryAnim;
    else if (expiryTimerGiven)
        vlPhysReportDataError(tokeniser, "spell " + std::string(name.c_str()) + ": ExpiryTimer needs ExpiryAnim");
}

// Expects a current line with at least one word, its keyword, in lower case. Burn data and extra
// spell data are read by their own classes from the tokeniser, while the avoidance area is taken
// from the words of the current line. A repeated burn or extra entry replaces the earlier one.
bool VLPhysSpellDataImpl::parse(UtlLineTokeniser& tokeniser)
{
    // A reference into the tokeniser's current line, so it must not be used after one of the
    // readers below has moved the tokeniser on. The else-if chain ensures this.
    const string& first = tokeniser.tokens()[0];
    if (first == "burndata")
        pBurnData = std::make_unique<VLPhysBurnData>(VLPhysBurnData::read(tokeniser));
    else if (first == "extraspelldata")
        pExtraSpellData = std::make_unique<VLPhysExtraSpellData>(tokeniser);
    else if (first == "avoidancearea")
    {
        avoidanceAreaGiven = true;
        const auto& tokens = tokeniser.tokens();
        // Takes words in any order, starting after the keyword. For "avoidancearea radius 8 danger
        // 2 enemies" the radius becomes 8, the danger 2 and the enemies flag true, while the
        // duration keeps its 0.
        for (std::size_t i = 1; i < tokens.size(); ++i)
        {
            const string& word = tokens[i];
            // A value word at the end of the line has nothing after it; it is then skipped and its
            // member keeps the default.
            const bool hasValue = i + 1 < tokens.size();
            // The ++i consumes the value, so that the loop does not look at it again as a word.
            if (word == "radius" && hasValue)
                avoidanceRadius = static_cast<float>(vlPhysLeadingDouble(tokens[++i]));
            else if (word == "duration" && hasValue)
                avoidanceDuration = vlPhysLeadingDouble(tokens[++i]);
            else if (word == "danger" && hasValue)
                avoidanceDanger = static_cast<float>(vlPhysLeadingDouble(tokens[++i]));
            else if (word == "enemies_only" || word == "enemies")
                avoidanceEnemiesOnly = true;
        }
    }
    return true;
}

// The object owns the implementation through a raw pointer. Copying is deleted in the header, so
// only one destructor ever deletes it.
VLPhysSpellData::VLPhysSpellData(UtlLineTokeniser& tokeniser) : pImpl_(new VLPhysSpellDataImpl(tokeniser)) {}

VLPhysSpellData::~VLPhysSpellData()
{
    // Has to stay in this file, where the implementation class is complete; elsewhere the delete
    // could not run its destructor.
    delete pImpl_;
}

void VLPhysSpellData::setIndex(std::int32_t index)
{
    pImpl_->index = index;
}

const string& VLPhysSpellData::name() const { return pImpl_->name; }
std::int32_t VLPhysSpellData::index() const { return pImpl_->index; }
SpellClass VLPhysSpellData::spellClass() const { return pImpl_->spellClass; }
std::int32_t VLPhysSpellData::alignment() const { return pImpl_->alignment; }
const string& VLPhysSpellData::associatedIngredient() const { return pImpl_->associatedIngredient; }
const string& VLPhysSpellData::textureName() const { return pImpl_->textureName; }
std::int32_t VLPhysSpellData::displayStringId() const { return pImpl_->displayStringId; }
std::int32_t VLPhysSpellData::descriptionStringId() const { return pImpl_->descriptionStringId; }
bool VLPhysSpellData::isAggressive() const { return pImpl_->aggressive; }
std::int32_t VLPhysSpellData::cost() const { return pImpl_->cost; }
// Exactly one of the three target tests is true, since the target kind only ever takes one of
// these three values.
bool VLPhysSpellData::isTargetedAtLocation() const { return pImpl_->targetKind == LOCATION; }
bool VLPhysSpellData::isTargetedAtActor() const { return pImpl_->targetKind == ACTOR; }
bool VLPhysSpellData::isTargetedAtCorpse() const { return pImpl_->targetKind == CORPSE; }
bool VLPhysSpellData::firesProjectile() const { return pImpl_->firesProjectile; }
const string& VLPhysSpellData::weaponName() const { return pImpl_->weaponName; }
bool VLPhysSpellData::hasSummons() const { return pImpl_->summonsGiven; }
const string& VLPhysSpellData::summons() const { return pImpl_->summons; }
float VLPhysSpellData::rangeIfNonProjectile() const { return pImpl_->rangeIfNonProjectile; }
// Returns the same number as healValue(); check the spell class before treating it as damage.
std::int32_t VLPhysSpellData::damageValue() const { return pImpl_->damageOrHealValue; }
std::int32_t VLPhysSpellData::healValue() const { return pImpl_->damageOrHealValue; }
double VLPhysSpellData::deliveryToImpactDelay() const { return pImpl_->deliveryToImpactDelay; }
double VLPhysSpellData::impactToLogicalDetonationDelay() const { return pImpl_->impactToLogicalDetonationDelay; }
double VLPhysSpellData::attemptAffectToSucceedAffectDelay() const { return pImpl_->attemptToSucceedDelay; }
float VLPhysSpellData::detonationRadius() const { return pImpl_->detonationRadius; }
bool VLPhysSpellData::hasCastEffect() const { return pImpl_->pCastEffect != nullptr; }
// Dereferences without a check, so call it only when hasCastEffect() is true. The same holds for
// the other effect accessors and for burnData() and extraSpellData(). The reference is valid as
// long as this spell data lives.
const VLPhysBasicSpellEffectData& VLPhysSpellData::castEffect() const { return *pImpl_->pCastEffect; }
bool VLPhysSpellData::hasDeliveryEffect() const { return pImpl_->pDeliveryEffect != nullptr; }
const VLPhysBasicSpellEffectData& VLPhysSpellData::deliveryEffect() const { return *pImpl_->pDeliveryEffect; }
bool VLPhysSpellData::hasImpactEffect() const { return pImpl_->pImpactEffect != nullptr; }
const VLPhysBasicSpellEffectData& VLPhysSpellData::impactEffect() const { return *pImpl_->pImpactEffect; }
bool VLPhysSpellData::hasVictimAttemptedEffect() const { return pImpl_->pVictimAttemptedEffect != nullptr; }
const VLPhysEnhancedSpellEffectData& VLPhysSpellData::victimAttemptedEffect() const
{
    return *pImpl_->pVictimAttemptedEffect;
}
bool VLPhysSpellData::hasVictimAttemptedAuxilliaryEffect() const
{
    return pImpl_->pVictimAttemptedAuxilliaryEffect != nullptr;
}
const VLPhysEnhancedSpellEffectData& VLPhysSpellData::victimAttemptedAuxilliaryEffect() const
{
    return *pImpl_->pVictimAttemptedAuxilliaryEffect;
}
bool VLPhysSpellData::hasVictimSucceededEffect() const { return pImpl_->pVictimSucceededEffect != nullptr; }
const VLPhysEnhancedSpellEffectData& VLPhysSpellData::victimSucceededEffect() const
{
    return *pImpl_->pVictimSucceededEffect;
}
bool VLPhysSpellData::hasVictimAftermathEffect() const { return pImpl_->pVictimAftermathEffect != nullptr; }
const VLPhysEnhancedSpellEffectData& VLPhysSpellData::victimAftermathEffect() const
{
    return *pImpl_->pVictimAftermathEffect;
}
bool VLPhysSpellData::hasVictimEffectLogicalDuration() const { return pImpl_->victimEffectDurationGiven; }
// Stays 0 when the entry gives no duration; hasVictimEffectLogicalDuration() tells that apart from
// a duration given as 0.
double VLPhysSpellData::victimEffectLogicalDuration() const { return pImpl_->victimEffectLogicalDuration; }
float VLPhysSpellData::actorStatsMultiplier() const { return pImpl_->actorStatsMultiplier; }
bool VLPhysSpellData::isMultiBurst() const { return pImpl_->multiBurstGiven; }
double VLPhysSpellData::multiBurstInterval() const { return pImpl_->multiBurstInterval; }
std::int32_t VLPhysSpellData::numberInBurst() const { return pImpl_->numberInBurst; }
float VLPhysSpellData::multiBurstRadius() const { return pImpl_->multiBurstRadius; }
bool VLPhysSpellData::isAreaEffect() const { return pImpl_->areaEffectGiven; }
float VLPhysSpellData::areaEffectInitialRadius() const { return pImpl_->areaEffectInitialRadius; }
float VLPhysSpellData::areaEffectFinalRadius() const { return pImpl_->areaEffectFinalRadius; }
float VLPhysSpellData::areaEffectExpansionInterval() const { return pImpl_->areaEffectExpansionInterval; }
float VLPhysSpellData::areaEffectHeight() const { return pImpl_->areaEffectHeight; }
// Tests the value and not the presence of the keyword. An entry with AreaEffectHeight 0 is an area
// effect, yet has no height by this test.
bool VLPhysSpellData::hasAreaEffectHeight() const { return pImpl_->areaEffectHeight > 0.0f; }
bool VLPhysSpellData::hasSubSpell() const { return pImpl_->subSpellGiven; }
const string& VLPhysSpellData::subSpell() const { return pImpl_->subSpell; }
float VLPhysSpellData::damageProportion() const { return pImpl_->damageProportion; }
double VLPhysSpellData::createdObjectDuration() const { return pImpl_->createdObjectDuration; }
bool VLPhysSpellData::hasBurnData() const { return pImpl_->pBurnData != nullptr; }
const VLPhysBurnData& VLPhysSpellData::burnData() const { return *pImpl_->pBurnData; }
bool VLPhysSpellData::causesEnchantments() const { return pImpl_->causesEnchantments; }
bool VLPhysSpellData::affectsNonCreatures() const { return pImpl_->affectsNonCreatures; }
bool VLPhysSpellData::hasExtraSpellData() const { return pImpl_->pExtraSpellData != nullptr; }
const VLPhysExtraSpellData& VLPhysSpellData::extraSpellData() const { return *pImpl_->pExtraSpellData; }
bool VLPhysSpellData::disableWhenControlLimitReached() const { return pImpl_->disableWhenControlLimitReached; }
bool VLPhysSpellData::hasAvoidanceArea() const { return pImpl_->avoidanceAreaGiven; }
float VLPhysSpellData::avoidanceRadius() const { return pImpl_->avoidanceRadius; }
double VLPhysSpellData::avoidanceDuration() const { return pImpl_->avoidanceDuration; }
float VLPhysSpellData::avoidanceDanger() const { return pImpl_->avoidanceDanger; }
bool VLPhysSpellData::avoidanceEnemiesOnly() const { return pImpl_->avoidanceEnemiesOnly; }
bool VLPhysSpellData::disableIndoors() const { return pImpl_->disableIndoors; }
bool VLPhysSpellData::hasExpiryTimer() const { return pImpl_->expiryTimerGiven; }
float VLPhysSpellData::expiryTimer() const { return pImpl_->expiryTimer; }
const string& VLPhysSpellData::expiryAnimation() const
{
    // The method returns a reference, so the empty result needs an object that outlives the call.
    static const string none;
    return pImpl_->expiryAnimation ? *pImpl_->expiryAnimation : none;
}

// Covers only the models named by this entry itself; the weapon and the sub-spell are known here
// by name alone and are not followed.
void VLPhysSpellData::loadModels() const
{
    W4dEntityRepository& repository = W4dEntityRepository::instance();
    if (pImpl_->summonsGiven)
        repository.ensureLoaded(pImpl_->summons);
    // The victim stages convert to their base class, as only the effect name is needed here. A new
    // stage has to be added to this list or its model is not requested.
    const VLPhysBasicSpellEffectData* stages[] = {pImpl_->pCastEffect.get(),
                                                  pImpl_->pDeliveryEffect.get(),
                                                  pImpl_->pImpactEffect.get(),
                                                  pImpl_->pVictimAttemptedEffect.get(),
                                                  pImpl_->pVictimSucceededEffect.get(),
                                                  pImpl_->pVictimAttemptedAuxilliaryEffect.get(),
                                                  pImpl_->pVictimAftermathEffect.get()};
    for (const VLPhysBasicSpellEffectData* pStage : stages)
        if (pStage != nullptr)
            repository.ensureLoaded(pStage->effectName());
    // The expiry model is requested only when both the timer and the animation were given; an
    // animation without a timer is not loaded.
    if (hasExpiryTimer() && pImpl_->expiryAnimation)
        repository.ensureLoaded(*pImpl_->expiryAnimation);
}

std::ostream& operator<<(std::ostream& out, const VLPhysSpellData& data)
{
    baseWriteDebugStart(out, "VLPhysSpellData", &data);
    out << "pImpl_ ";
    // Writes the address of the implementation and not the spell's values.
    baseWriteAddress(out, data.pImpl_);
    out << std::endl;
    baseWriteDebugEnd(out, "VLPhysSpellData", &data);
    return out;
}
