#pragma once
// The behaviours of immobile actor classes, read by name from "data/immobile_behaviours.dat"
// into the behaviour data store:
//
//     emplacement <name>            pacifism                  spell_cast <name>
//     {                             {                         {
//         trigger_distance 14           trigger_distance 12       spell_tactic_name heal_friends
//         aim_turn_rate 90                                         trigger_distance 12
//         actor_filter enemies ...  }                              cast_delay 0.5
//     }                                                            aim_turn_rate 90
//                                                              }
//
// Header keywords compare exactly; attribute names in any case. Distances and turn rates keep
// their absolute values; turn rates are read in degrees per second and kept in radians. A failed
// definition defines nothing; every message goes to the standard error stream as
// "file(line): text" and as a WARNING. A missing file is no error: no class then has a
// behaviour. Main thread only.

#include "game/logic/orders/immobilebehaviour.hpp"
#include "game/logic/orders/spelltacticfilter.hpp"

#include "maths/radians.hpp"
#include "utility/parser.hpp"

#include "containers/string.hpp"

#include <memory>

class SysPathName;
class UtlLineTokeniser;
class UtlTokeniserParser;
class VLLogImmobileBehaviourDataStore;

class VLLogIEmplacementBehaviourData : public VLLogImmobileBehaviourData
{
public:
    // The "actor_filter" line: a later one replaces an earlier.
    class ActorFilterReader : public UtilityParserHandler
    {
    public:
        bool parse(UtlLineTokeniser& tokeniser) override;
        std::unique_ptr<VLLogSpellTacticFilterI> pFilter;
    };

    VLLogIEmplacementBehaviourData() = default;
    // Leaves the registry when the entry of its name is this one.
    ~VLLogIEmplacementBehaviourData() override;

    VLLogImmobileBehaviour* create(VLLogImmobileActor& actor) const override;
    // The header line and block; on success the data joins the registry.
    bool read(UtlLineTokeniser& tokeniser, UtlTokeniserParser& parser);

    const string& name() const { return name_; }
    float triggerDistance() const { return triggerDistance_; }
    MexRadians aimTurnRate() const { return aimTurnRate_; }
    // Null without an "actor_filter" line.
    const VLLogSpellTacticFilterI* actorFilter() const { return filterReader_.pFilter.get(); }

    // Every emplacement data read successfully, by name; not owned.
    static bool isRegistered(const string& name);
    // Only for a registered name.
    static const VLLogIEmplacementBehaviourData& registered(const string& name);

private:
    ActorFilterReader filterReader_;
    float triggerDistance_ = 0.0f;
    MexRadians aimTurnRate_ = 0.0f;
    string name_;
};

class VLLogImmobileBehaviourPacifismData : public VLLogImmobileBehaviourData
{
public:
    VLLogImmobileBehaviour* create(VLLogImmobileActor& actor) const override;
    bool read(UtlLineTokeniser& tokeniser, UtlTokeniserParser& parser);
    float triggerDistance() const { return triggerDistance_; }

private:
    float triggerDistance_ = 0.0f;
};

class VLLogISpellCastBehaviourData : public VLLogImmobileBehaviourData
{
public:
    VLLogImmobileBehaviour* create(VLLogImmobileActor& actor) const override;
    // The tactic must be one of the AI spell tactics.
    bool read(UtlLineTokeniser& tokeniser, UtlTokeniserParser& parser);

    const string& name() const { return name_; }
    const string& spellTacticName() const { return spellTacticName_; }
    float triggerDistance() const { return triggerDistance_; }
    double castDelay() const { return castDelay_; }
    MexRadians aimTurnRate() const { return aimTurnRate_; }

private:
    string spellTacticName_;
    float triggerDistance_ = 0.0f;
    double castDelay_ = 0.0;
    MexRadians aimTurnRate_ = 0.0f;
    string name_;
};

// Reads the file into the store (the archive when it is in use, else the disk when the file is
// there).
void vlLogReadImmobileBehaviours(VLLogImmobileBehaviourDataStore& store, const SysPathName& path);
