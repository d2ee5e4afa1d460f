/*
 * Turns the behaviour definitions file into data objects that later make behaviours for actors.
 * The reading loop picks a data class by the first word of a line, the class reads its own header
 * and block, and the result is handed to the store only if that succeeded. Emplacement data also
 * enters a registry of bare pointers by name, which its destructor leaves again. Spell-cast data
 * is checked against the AI spell tactics while it is read, so those must be loaded first.
 */
#include "game/logic/orders/immobilebehaviours.hpp"

#include "game/logic/actors/immobilebehaviourdatastore.hpp"
#include "game/logic/orders/emplacementbehaviour.hpp"
#include "game/logic/orders/pacifismbehaviour.hpp"
#include "game/logic/orders/spellcastbehaviour.hpp"
#include "game/logic/orders/spelltactics.hpp"

#include "game/data/blockparser.hpp"
#include "base/usererror.hpp"
#include "system/datafile.hpp"
#include "system/metafile.hpp"
#include "system/pathname.hpp"
#include "utility/linetokeniser.hpp"
#include "utility/tokeniserparser.hpp"

#include <cmath>
#include <map>
#include <ostream>

namespace
{
// A function-local static, built at its first use. It owns nothing: read puts entries in and the
// destructor of the data takes them out, so a pointer found here belongs to a living object.
std::map<string, const VLLogIEmplacementBehaviourData*>& registry()
{
    static std::map<string, const VLLogIEmplacementBehaviourData*> entries;
    return entries;
}

// To the reader's error channel ("file(line): text") and as a WARNING.
void report(UtlTokeniserParser& parser, const UtlLineTokeniser& tokeniser, const string& text)
{
    parser.errorStream() << text;
    parser.reportError(tokeniser);
    BaseUserError& errors = BaseUserError::instance();
    errors.setErrorType(BaseUserError::WARNING);
    errors.stream() << tokeniser.fileName().pathname() << "(" << tokeniser.lineNumber() << "): " << text
                    << std::endl;
}

string mandatoryMissing(const string& name, const char* kind)
{
    return "'" + name + "' " + kind + " behaviour: one or more mandatory attributes were not specified";
}

// Drops the sign of a turn rate, so -90 degrees per second is kept as the radians of 90.
MexRadians absolute(MexRadians rate)
{
    return MexRadians(std::fabs(rate.asScalar()));
}
} // namespace

// The emplacement data.

bool VLLogIEmplacementBehaviourData::ActorFilterReader::parse(UtlLineTokeniser& tokeniser)
{
    pFilter = VLLogSpellTacticFilterI::read(tokeniser.tokens());
    return true;
}

// The pointer is compared as well as the name, because data refused as a duplicate already carries
// the name of the first definition. Erasing by name alone would unregister that first one.
VLLogIEmplacementBehaviourData::~VLLogIEmplacementBehaviourData()
{
    const auto found = registry().find(name_);
    if (found != registry().end() && found->second == this)
        registry().erase(found);
}

VLLogImmobileBehaviour* VLLogIEmplacementBehaviourData::create(VLLogImmobileActor& actor) const
{
    // Only the name is handed over here, where the other two kinds pass their values; the registry
    // leads from the name back to this data.
    return new VLLogIEmplacementBehaviour(actor, name_);
}

bool VLLogIEmplacementBehaviourData::read(UtlLineTokeniser& tokeniser, UtlTokeniserParser& parser)
{
    // Exactly two words are accepted, the keyword and the name.
    if (!parser.checkItemCount(tokeniser, 2, 2))
        return false;
    name_ = tokeniser.tokens()[1];
    if (isRegistered(name_))
    {
        report(parser, tokeniser, "'" + name_ + "' emplacement behaviour has already been defined");
        return false;
    }
    // Tells a missing line from a distance given as 0, which is accepted; the value alone is 0 in
    // both cases.
    bool distanceFound = false;
    VLPhysBlockParser block(tokeniser, false);
    block.addCustom("actor_filter", &filterReader_);
    block.addFloat("trigger_distance", &triggerDistance_, &distanceFound);
    // Optional: without the line the rate is 0.
    block.addDegrees("aim_turn_rate", &aimTurnRate_, MexRadians(0.0f));
    block.parse();
    if (!distanceFound)
    {
        report(parser, tokeniser, mandatoryMissing(name_, "emplacement"));
        return false;
    }
    triggerDistance_ = std::fabs(triggerDistance_);
    aimTurnRate_ = absolute(aimTurnRate_);
    // Registered as the last step, so a definition that failed above never shows up by name. The
    // entry is the address of this object, which therefore has to stay where it is.
    registry()[name_] = this;
    return true;
}

bool VLLogIEmplacementBehaviourData::isRegistered(const string& name)
{
    return registry().count(name) != 0;
}

const VLLogIEmplacementBehaviourData& VLLogIEmplacementBehaviourData::registered(const string& name)
{
    // The at call throws std::out_of_range for an unknown name, so callers ask isRegistered first.
    return *registry().at(name);
}

// The pacifism data.

VLLogImmobileBehaviour* VLLogImmobileBehaviourPacifismData::create(VLLogImmobileActor& actor) const
{
    return new VLLogImmobileBehaviourPacifismI(actor, triggerDistance_);
}

bool VLLogImmobileBehaviourPacifismData::read(UtlLineTokeniser& tokeniser, UtlTokeniserParser& parser)
{
    // The keyword stands alone, since a pacifism definition has no name.
    if (!parser.checkItemCount(tokeniser, 1, 1))
        return false;
    bool distanceFound = false;
    UtilityParser block(tokeniser, false);
    block.addFloat("trigger_distance", &triggerDistance_, &distanceFound);
    block.parse();
    if (!distanceFound)
    {
        report(parser, tokeniser, mandatoryMissing("pacifism", "pacifism"));
        return false;
    }
    triggerDistance_ = std::fabs(triggerDistance_);
    return true;
}

// The spell-cast data.

VLLogImmobileBehaviour* VLLogISpellCastBehaviourData::create(VLLogImmobileActor& actor) const
{
    return new VLLogISpellCastBehaviour(actor, triggerDistance_, spellTacticName_, castDelay_, aimTurnRate_);
}

// Needs both a tactic name and a trigger distance; the cast delay and the turn rate fall back to
// 0. The object may be partly filled when false is returned, and readData then destroys it.
bool VLLogISpellCastBehaviourData::read(UtlLineTokeniser& tokeniser, UtlTokeniserParser& parser)
{
    if (!parser.checkItemCount(tokeniser, 2, 2))
        return false;
    name_ = tokeniser.tokens()[1];
    bool tacticFound = false;
    bool distanceFound = false;
    VLPhysBlockParser block(tokeniser, false);
    block.addString("spell_tactic_name", &spellTacticName_, &tacticFound);
    block.addFloat("trigger_distance", &triggerDistance_, &distanceFound);
    block.addDouble("cast_delay", &castDelay_, 0.0);
    block.addDegrees("aim_turn_rate", &aimTurnRate_, MexRadians(0.0f));
    block.parse();
    if (!tacticFound || !distanceFound)
    {
        report(parser, tokeniser, mandatoryMissing(name_, "spell_cast"));
        return false;
    }
    triggerDistance_ = std::fabs(triggerDistance_);
    aimTurnRate_ = absolute(aimTurnRate_);
    // The name is resolved now, so that a misspelt tactic is reported with its file and line and
    // not first met when an actor casts.
    if (!VLLogSpellTactics::instance().hasTactic(spellTacticName_))
    {
        report(parser, tokeniser,
               "'" + name_ + "' spell_cast behaviour: the spell tactic '" + spellTacticName_ + "' does not exist");
        return false;
    }
    return true;
}

// The file.

namespace
{
// Gives back a filled object, or null after a failed read, whose half-read object is destroyed on
// return.
template <class Data>
std::unique_ptr<Data> readData(UtlLineTokeniser& tokeniser, UtlTokeniserParser& parser)
{
    auto pData = std::make_unique<Data>();
    if (!pData->read(tokeniser, parser))
        return nullptr;
    return pData;
}

template <class Data>
void addNamed(VLLogImmobileBehaviourDataStore& store, std::unique_ptr<Data> pData, UtlTokeniserParser& parser,
              const UtlLineTokeniser& tokeniser)
{
    if (!pData)
        return;
    // Names are shared by all kinds in the store. An emplacement named like an earlier spell_cast
    // passes its own registry check but is refused here, and its destructor then takes it out of
    // the registry.
    if (store.hasBehaviour(pData->name()))
    {
        report(parser, tokeniser, "'" + pData->name() + "' behaviour has already been defined");
        return;
    }
    // Copied first because the order in which arguments are evaluated is not fixed: release could
    // run before name() and leave a null pointer to read through.
    const string name = pData->name();
    store.add(name, pData.release());
}
} // namespace

void vlLogReadImmobileBehaviours(VLLogImmobileBehaviourDataStore& store, const SysPathName& path)
{
    // The disk is checked only when the archive is not in use, as a file inside the archive need
    // not exist on disk.
    if (!SysMetaFile::useMetaFile() && !path.existsAsFile())
        return;
    const std::unique_ptr<std::istream> pStream = sysOpenDataFile(path);
    if (!pStream || !*pStream)
        return;
    UtlLineTokeniser tokeniser(*pStream, path);
    UtlTokeniserParser parser;
    for (; !tokeniser.finished(); tokeniser.parseNextLine())
    {
        if (tokeniser.tokens().empty())
            continue;
        const string keyword = tokeniser.tokens()[0];
        if (keyword == "spell_cast")
            addNamed(store, readData<VLLogISpellCastBehaviourData>(tokeniser, parser), parser, tokeniser);
        else if (keyword == "emplacement")
            addNamed(store, readData<VLLogIEmplacementBehaviourData>(tokeniser, parser), parser, tokeniser);
        else if (keyword == "pacifism")
        {
            std::unique_ptr<VLLogImmobileBehaviourPacifismData> pData =
                readData<VLLogImmobileBehaviourPacifismData>(tokeniser, parser);
            // Stored under the keyword itself. The first definition wins, and a later one is read
            // and then discarded without a message.
            if (pData && !store.hasBehaviour("pacifism"))
                store.add("pacifism", pData.release());
        }
        else
            report(parser, tokeniser, "Unknown behaviour type '" + keyword + "'");
        // A block can end with the file; leaving here avoids asking for another line after the
        // last.
        if (tokeniser.finished())
            break;
    }
}
