#pragma once
// VLLogWizard: the actor of a wizard, a mobile actor bound to a named character (the character
// data). It holds a pool of mana, knows the spells that the talismans of the character's
// portmanteau give and keeps one spell handle for each, and is the master wizard of its race's
// actors: mana they win goes to it. Its state lives in its VLLogWizardImpl (wizardimpl.hpp).
//
// Mana is single precision. The maximum mana and the control limit are computed from the
// character each time: outside a MULTIPLAYER_GAME they are scaled by the difficulty modifiers
// ("max_mana", "creature_count"; the "friend" column for a race the local race holds ALLY,
// PARTY_MEMBER or SAME_RACE, else "enemy"; the row the game's difficulty), inside it gains are
// scaled by "mana_increment". Losses never are. Every modifier is converted to float before the
// product, which is truncated toward zero.
//
// Notifications (event 1): data 1 when the mana changes or the alignment split is cycled, data 16
// when the spell book is rebuilt (the spells whose caster it is forget it).
//
// Clocks: the regeneration stamp and the next summon time read world time.
//
// Saved under "VLLogWizard": the mobile actor, then the body "VLLogWizardImpl": mana (float), the
// wizard and the character data (pointers), the AI state name (string), the next summon time and
// the regeneration stamp (doubles). The character must have been read before (the cast comes
// first): one that comes with the body fails the read. The spell book is built again from the
// portmanteau as the body is read; the cast link is searched again once the whole game has been
// read.

#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/scenario/enumerations.hpp"

#include "containers/pvector.hpp"
#include "containers/string.hpp"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string_view>
#include <vector>

class MexBasicRandom;
class MexPoint2d;
class MexPoint3d;
class MexTransform3d;
class VLLogCharacterData;
class VLLogIRace;
class VLLogISpellImpl;
class VLLogPortmanteau;
class VLLogProcess;
class VLLogProjectileWeapon;
class VLLogSpell;
class VLLogUseableInventoryObject;
class VLLogWizardAIStateMachine;
class VLLogWizardImpl;
class VLPhysMobileActor;
class W4dEntity;

class VLLogWizard : public VLLogMobileActor
{
public:
    using PerBase = VLLogMobileActor;

    // The data codes of the wizard's notifications (event 1).
    enum WizardNotification : std::int32_t
    {
        MANA_CHANGED = 1,
        SPELL_BOOK_REBUILT = 16
    };

    // A new world id, or the one given (a network message made it). Each builds the mobile actor
    // (type WIZARD), then the body (mana at the character's maximum, the spell book from its
    // portmanteau), then binds the wizard to the character.
    VLLogWizard(VLLogProcess* pProcess, VLPhysMobileActor* pPhysicalActor, const MexTransform3d& transform,
                VLLogCharacterData* pCharacter);
    VLLogWizard(std::uint32_t worldId, VLLogProcess* pProcess, VLPhysMobileActor* pPhysicalActor,
                const MexTransform3d& transform, VLLogCharacterData* pCharacter);
    explicit VLLogWizard(PerConstructor);
    // The race's actors are re-planned by the strategic zones; the body goes with its spells.
    ~VLLogWizard() override;

    // The virtual operations of the actor.
    const char* className() const override { return "VLLogWizard"; }
    void print(std::ostream& out) const override;
    // A computer wizard thinks (not while the scenario is frozen, only with no activity or turned
    // to stone) and regenerates mana; then the mobile actor's update.
    double update(const double& maxCPUTime, std::uint32_t flag) override;
    // A wizard gains no experience.
    void addExperiencePoints(std::int32_t points) override;
    // The spells of the book work for the new race.
    void raceChanged(VLPhysRace newRace) override;
    // A read wizard rejoins the world: restoreAfterLoad.
    void registerWithWorld() override;

    // Character.
    // Its own master wizard, the cast link searched, taken by the race's controller, the
    // character alive, its inventory stocked, linked to the character, its spells' models loaded.
    void bindToCharacter();
    VLLogCharacterData& characterData() const;
    // Once a saved game has been read: the cast link is searched again.
    void restoreAfterLoad();
    // The local player's wizard only: the current camera moves to it and the wizard turns away
    // from the camera (its azimuth plus pi, no elevation or roll).
    void placeAtStart();

    // Mana.
    // Truncated toward zero.
    std::int32_t mana() const;
    // 0.0 for a maximum of 0.
    double manaRatio() const;
    std::int32_t maxMana() const;
    // Clamped to 0 .. the maximum; notifies, and replicates where this computer drives the race.
    void setMana(std::int32_t value);
    // Adds the scaled gain, at most to the maximum; a negative amount has no lower bound. Notifies,
    // replicates and counts the mana gathered only when the truncated mana changes.
    void changeMana(float amount);
    // changeMana, then the unscaled amount joins the race's mana income.
    void increaseMana(float amount);
    // At least 0 afterwards; when the truncated mana changes the score counts the loss and one
    // spell cast.
    void spendMana(float amount);
    // The portmanteau is charged, then the cost is spent (a short pool is first raised to it).
    void payForSpell(const VLLogISpellImpl& spell);
    // Affordable now; a computer wizard short of mana first uses a mana sprite when its outlook
    // says so, and tests again.
    bool canAffordSpell(const VLLogISpellImpl& spell);
    bool canAfford(const VLLogSpell& spell);
    std::int32_t pendingManaCost() const;
    void setPendingManaCost(std::int32_t cost);
    // Mana sprites, in the inventory's order.
    bool hasManaSprites() const;
    // Whether using a sprite makes sense now: the income would not refill the deficit within 10 s,
    // the deficit is at least one sprite's mana and a sprite not in transfer is held.
    bool manaOutlook() const;
    // The first sprite not in transfer is used on the wizard; nothing without one.
    void useManaSprite();
    // A re-entering wizard's sprites, worth its share of its maximum mana, made at its place and
    // picked up at once (a session is told of each pick-up unless silent); the first alone shows
    // its effect, none scores. Answers how many.
    static std::int32_t giveStartingManaSprites(VLLogWizard& wizard, bool silent);

    // Type 7 with the truncated mana, where this computer drives the race in a session.
    void sendMana() const;

    // Creatures.
    // The race's mobile and immobile actors and active gooey blob masses, less the wizard.
    std::int32_t controlledCount() const;
    std::int32_t controlLimit() const;

    // Spell book.
    const ctl_pvector<VLLogSpell>& spellBook() const;
    bool knowsSpell(std::int32_t spellIndex) const;
    // The handle of a known spell; null for an unknown index.
    VLLogSpell* spell(std::int32_t spellIndex) const;
    // As addSpell with the store's name of the index; nothing for an index the store lacks.
    void addSpellByIndex(std::int32_t spellIndex);
    // A new handle appended to the book; the index map keeps an earlier handle of the index.
    void addSpell(std::string_view spellName);
    // Notifies (1, 16), deletes every handle and builds the book again from the portmanteau.
    void rebuildSpellBook();
    // The last handle of the vector with that spell name; null when none.
    static VLLogSpell* findSpellByName(const ctl_pvector<VLLogSpell>& spells, std::string_view name);

    // Portmanteau.
    VLLogPortmanteau& portmanteau() const;
    bool hasFreeIngredientSlot() const;
    // A new ingredient of the name on the shelf; none when the shelf is full.
    void addIngredient(std::string_view ingredientName);
    bool canTakeTalisman() const { return true; }
    // An empty talisman of LAW when the name contains "law", else CHAOS for "chaos", else
    // NEUTRAL, handed to the portmanteau; its answer.
    bool addTalismanOfAlignment(std::string_view alignmentName);
    void removeFromPortmanteau(std::string_view ingredientName);
    // The alignment split moves to its next preset; notifies (1, 1).
    void refreshPortmanteau();

    // Cast link and cast origin.
    // The first of "cast", "r_cast", "l_cast", "r_hand", "l_hand" on the entity; else, with
    // weapons, the projectile model of the last weapon that has one (or none, "hip" untried);
    // else "hip". When nothing is found the link keeps its value.
    void findCastLink();
    bool hasCastLink() const;
    W4dEntity* castLink() const;
    // After a change of model: the cast link is searched again from none.
    void refreshCastLinkAndWeapons();
    // From the cast link (or the wizard's position), else from each of the race's usable immobile
    // actors: the smallest result met; the origin actor becomes null once the wizard's own test
    // fails, and the first usable actor that succeeds.
    VLLogCastResult castOriginTest(const MexPoint3d& target, float squaredRange, VLLogActor** ppOrigin,
                                   std::uint32_t ignoreClientData) const;
    // OUT_OF_RANGE beyond the squared range; BEHIND_COVER when an obstacle or the level meets the
    // segment more than 0.25 before its end (an obstacle carrying the client data to ignore, 0 for
    // none, does not count); else SUCCEEDED.
    static VLLogCastResult castLineTest(const MexPoint3d& from, const MexPoint3d& to, float squaredRange,
                                        std::uint32_t ignoreClientData);
    // The race's usable immobile actors by distance from the target: the best code of the
    // weapon's firing test from their casting links (9 stops the search; ties keep the nearer);
    // 0 when there are none.
    std::int32_t bestLauncherForPoint(const MexPoint3d& target, VLLogActor** ppLauncher, VLLogProjectileWeapon& weapon,
                                      W4dEntity** ppHit, MexPoint3d* pHitPoint) const;

    // AI.
    void setInitialAIState(const string& name);
    const string& aiStateName() const;
    // Deletes the AI state machine; the next AI step makes a new one.
    void clearAIState();
    // The AI state machine made when there is none (the race's AI profile, the AI state name),
    // then stepped.
    void aiThink();
    // Null before the first AI step and after clearAIState.
    VLLogWizardAIStateMachine* aiStateMachine() const;
    // The army building of a computer wizard that thinks: with the profile's "build_army", a mana
    // ratio above its requirement and no zone alert within 5 s, aiTryCastNow.
    void aiBuildArmy();
    // The summoning decision (wizardsummoning.cpp): allowed by the profile's "summons_creatures",
    // not below the current state's minimum mana ratio, with no activity code, active, of an AI
    // race, below the control limit and past the next summon time. Mode 0 the creature nearest
    // the wanted value (with the fill of the control limit at 0.75 or above, only creatures of at
    // least fill - 0.25 of it), else one at least as strong. Whether it summoned; then the next
    // summon time is "ai_summon_time_constraint" on.
    bool aiConsiderCasting(float wantedMilitaryValue, std::int32_t mode);
    // aiConsiderCasting(a value drawn from the profile, 0); the creature it made follows the wizard.
    bool aiTryCastNow();
    // The zone planner's request to occupy the point: the wizard itself when its state lets it
    // move, it has no orders and is off places of power; else a creature summoned for it. Whether
    // a move order was accepted.
    bool sendToPoint(const MexPoint2d& point);
    // Known and affordable, or a summoning item of the spell is carried.
    bool canSummonWith(std::int32_t spellIndex);
    bool hasItemForSpell(std::int32_t spellIndex) const;
    // From the book (up to 7 random points within min("RangeIfNonProjectile", 6) of the wizard)
    // when known and affordable, else the first summoning item of the spell used on the wizard.
    bool castSummon(std::int32_t spellIndex);
    // The usable inventory objects that summon and are not in transfer, in inventory order.
    void summoningItems(std::vector<VLLogUseableInventoryObject*>& items) const;
    // The spell index of a summoning item; -1 when it names none.
    static std::int32_t summoningItemSpellIndex(const VLLogUseableInventoryObject& item);
    double nextSummonTime() const;
    void setNextSummonTime(double worldTime);

    // A summon candidate: a spell and its distance from the wanted military value.
    struct SummonCandidate
    {
        std::int32_t spellIndex = -1;
        float key = 0.0f;
    };
    // A summoning spell of the book or a summoning item, with the military value it summons.
    struct SummonOption
    {
        std::int32_t spellIndex = -1;
        std::int32_t militaryValue = 0;
        bool fromBook = true;
    };
    // The book's summoning spells in book order, then (when asked) the summoning items' in
    // inventory order, each of a mobile class.
    std::vector<SummonOption> summonOptions(bool withItems) const;
    // The nearest choice's candidates, sorted: under a minimum ratio above 0.0001 the affordable
    // spells of at least that ratio of the wanted value (none: the spell of the highest ratio, the
    // later of equals, when affordable), else every affordable spell; then every item. The key is
    // |value - wanted| (the value itself for a wanted value at or below 0).
    static std::vector<SummonCandidate> nearestCandidates(const std::vector<SummonOption>& options, float wanted,
                                                          double minimumRatio,
                                                          const std::function<bool(std::int32_t)>& canAffordSpell);
    // The at-least choice: a weighted pick among the creatures at least as strong that can be had
    // (a known spell only when affordable), else the weakest of them, else the strongest below the
    // wanted value; -1 without options.
    static std::int32_t atLeastChoice(const std::vector<SummonOption>& options, float wanted,
                                      const std::function<bool(std::int32_t)>& knowsSpell,
                                      const std::function<bool(std::int32_t)>& canAffordSpell);
    // Over a list sorted by increasing key: one of the first n = min(size, 5) entries, entry i
    // weighing n - i; -1 for an empty list.
    static std::int32_t pickWeightedCandidate(const std::vector<SummonCandidate>& candidates);
    // The "general_military_value" of the mobile class a spell summons; 0 for any other spell.
    static std::int32_t summonedMilitaryValue(std::int32_t spellIndex);
    // The generator of the weighted picks, seeded through the recorder on first use.
    static MexBasicRandom& summonRandom();
    static void seedSummonRandom(int seed);

    // The race's tracked actor when a cast made a new one: the creature the summon made here, and
    // none on a machine that does not make it (the race then still tracks an older one).
    class TrackedBeforeCast
    {
    public:
        explicit TrackedBeforeCast(const VLLogWizard& wizard);
        VLLogMobileActor* summoned() const;

    private:
        const VLLogIRace* pRace_;
        const VLLogActor* pBefore_;
        std::uint32_t idBefore_;
    };

    VLLogWizardImpl& wizardImpl() const { return *pImpl_; }

    static const char* perClassName() { return "VLLogWizard"; }
    const char* perMostDerivedClassName() const override { return perClassName(); }
    const void* perMostDerivedAddress() const override { return this; }
    friend void perWrite(PerOstream& out, const VLLogWizard& wizard);
    friend void perRead(PerIstream& in, VLLogWizard& wizard);

    // "VLLogWizard <address> start", the body's address, "VLLogWizard <address> end".
    friend std::ostream& operator<<(std::ostream& out, const VLLogWizard& wizard);

private:
    void construct(VLLogCharacterData* pCharacter);
    // The line test leaving out the obstacles of a second client data too (the origin's own).
    static VLLogCastResult castLineTest(const MexPoint3d& from, const MexPoint3d& to, float squaredRange,
                                        std::uint32_t ignoreClientData, std::uint32_t originClientData);
    // Each talisman's spell's models are loaded ahead.
    void preloadSpellModels() const;
    bool aiChooseSummonNearest(float wanted, double minimumRatio);
    bool aiChooseSummonAtLeast(float wanted);

    VLLogWizardImpl* pImpl_ = nullptr;
};
