/*
 * Builds traps from scenario text, runs them in the simulation, and saves and restores them. A
 * block's lines are first gathered in a TrapLines record, and a trap is built only once the whole
 * block has passed its checks. From then on the trigger circle reports arrivals and departures,
 * and the actors themselves report changes; both keep observed_, triggerers_ and newTriggerers_
 * current between updates. The periodic update reads those lists, decides by fire mode whether to
 * cast through the effector, then clears the list of new arrivals. Loading restores the lists
 * before arming the circle, because arming connects the trap to the landscape again.
 */
#include "game/logic/scenario/trap.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/scenario/process.hpp"
#include "game/logic/scenario/helpers.hpp"
#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scenario/scenarioreading.hpp"

#include "maths/basicrandom.hpp"
#include "network/network.hpp"
#include "persistence/pvector.hpp"
#include "persistence/string.hpp"
#include "utility/linetokeniser.hpp"
#include "utility/tokeniserparser.hpp"

#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace
{
// Exclusive upper bound for the race index of a "trigger_actor" line: 0 to 8 pass, 9 fails the
// block.
constexpr std::int32_t nRaces = 9;

bool ownsWorld()
{
    // The host question matters only while a session is open; without one the machine counts as
    // owner whatever isHost would say.
    const NetNetwork& network = NetNetwork::instance();
    return !network.isSessionOpen() || network.isHost();
}

// What a "trap" block has given so far.
struct TrapLines
{
    // The has... flags tell a value that was given from a default, so that required lines can be
    // demanded, repeated ones refused, and optional setters skipped when their line is absent.
    string spell;
    // Kept because the spell is looked up only after the closing brace, when the tokeniser has
    // moved on from this line.
    int spellLine = 0;
    bool hasSpell = false;
    bool hasPosition = false;
    MexPoint2d centre;
    bool hasRange = false;
    float range = 0.0f;
    bool hasFire = false;
    VLLogTrap::FireMode fire = VLLogTrap::FIRE_ONCE;
    bool hasTarget = false;
    VLLogTrap::TargetMode target = VLLogTrap::TARGET_LOCATION;
    bool hasLocation = false;
    MexPoint3d location;
    bool hasRandom = false;
    bool hasLimit = false;
    std::uint32_t limit = 0;
    bool hasRecharge = false;
    double recharge = 0.0;
    bool hasName = false;
    string name;
    bool inactive = false;
    // Owned here until the trap takes them, so a block that fails halfway frees the triggers
    // already made.
    std::vector<std::unique_ptr<VLLogTrapTrigger>> triggers;
};

struct FireKeyword
{
    const char* keyword;
    VLLogTrap::FireMode mode;
};
// A line matches on its whole first word, so the order of the entries does not matter.
const FireKeyword fireKeywords[] = {{"fire_once", VLLogTrap::FIRE_ONCE},
                                    {"fire_continuous", VLLogTrap::FIRE_CONTINUOUS},
                                    {"fire_on_first_trigger", VLLogTrap::FIRE_ON_FIRST_TRIGGER},
                                    {"fire_on_each_trigger", VLLogTrap::FIRE_ON_EACH_TRIGGER}};

// Refuses infinities and NaN as well as text that does not parse. The value may already be written
// when this returns false, so a caller must drop it on failure.
bool readFinite(UtlTokeniserParser& parser, const UtlLineTokeniser& tokeniser, std::size_t index, double& value)
{
    return parser.parseFloat(tokeniser, index, value) && std::isfinite(value);
}

// A number of the line that must also fit single precision.
bool readFloat(UtlTokeniserParser& parser, const UtlLineTokeniser& tokeniser, std::size_t index, float& value)
{
    // Parsed in double first, so that the fit to single precision is judged on the number as
    // written and not on one already narrowed.
    double number = 0.0;
    return parser.parseFloat(tokeniser, index, number) &&
           vlLogScenarioFitsFloat(tokeniser, "\"" + std::string(tokeniser.tokens()[index]) + "\"", number, value);
}

// One body line of the block; false when it fails the block.
bool readTrapLine(UtlTokeniserParser& parser, const UtlLineTokeniser& tokeniser, TrapLines& lines)
{
    const UtlLineTokeniser::Tokens& tokens = tokeniser.tokens();
    const string& first = tokens[0];
    const VLLogScenario& scenario = VLLogScenario::instance();
    // The spell and name lines may be repeated, and the last one wins. A second position, range,
    // fire mode, target mode, shuffle, limit or recharge line fails the block, while trigger lines
    // add up.
    if (first == "associated_spell")
    {
        if (!parser.checkItemCount(tokeniser, 2, 2))
            return false;
        lines.spell = tokens[1];
        lines.spellLine = tokeniser.lineNumber();
        lines.hasSpell = true;
        return true;
    }
    if (first == "position")
    {
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;
        if (lines.hasPosition || !parser.checkItemCount(tokeniser, 4, 4) || !readFloat(parser, tokeniser, 1, x) ||
            !readFloat(parser, tokeniser, 2, y) || !readFloat(parser, tokeniser, 3, z))
            return false;
        // The height must be present and valid, but only x and y are kept: the trap's area is a
        // flat circle.
        lines.centre = MexPoint2d(x, y);
        lines.hasPosition = true;
        return true;
    }
    if (first == "range")
    {
        float r = 0.0f;
        // Written as a negated comparison so that a NaN would fail along with zero and negative
        // radii.
        if (lines.hasRange || !parser.checkItemCount(tokeniser, 2, 2) || !readFloat(parser, tokeniser, 1, r) ||
            !(r > 0.0f))
            return false;
        lines.range = r;
        lines.hasRange = true;
        return true;
    }
    if (first == "trigger_any")
    {
        if (!parser.checkItemCount(tokeniser, 1, 1))
            return false;
        lines.triggers.push_back(std::make_unique<VLLogTrapTriggerAny>());
        return true;
    }
    if (first == "trigger_race" || first == "trigger_actor")
    {
        const bool byActor = first == "trigger_actor";
        // The counts include the keyword: "trigger_race" takes a race, "trigger_actor" a race and
        // an actor name. The race name is checked before raceByName turns it into an index.
        if (!parser.checkItemCount(tokeniser, byActor ? 3 : 2, byActor ? 3 : 2) || !scenario.raceIsKnown(tokens[1]))
            return false;
        const std::int32_t race = scenario.raceByName(tokens[1]);
        if (!byActor)
        {
            lines.triggers.push_back(std::make_unique<VLLogTrapTriggerRace>(race));
            return true;
        }
        std::uint32_t id = 0;
        // The name is resolved to a world id while the block is read, and the trigger keeps only
        // that id. The actor must therefore be known to the scenario by now, or the block fails.
        if (race < 0 || race >= nRaces || !scenario.findActorIdByName(tokens[2], race, id))
            return false;
        lines.triggers.push_back(std::make_unique<VLLogTrapTriggerActor>(id));
        return true;
    }
    for (const FireKeyword& fire : fireKeywords)
        if (first == fire.keyword)
        {
            // One flag serves all four keywords, so two different fire modes in a block clash just
            // as a repeated one does.
            if (lines.hasFire || !parser.checkItemCount(tokeniser, 1, 1))
                return false;
            lines.fire = fire.mode;
            lines.hasFire = true;
            return true;
        }
    if (first == "target_location" || first == "target_new_actors" || first == "target_all_actors")
    {
        if (lines.hasTarget)
            return false;
        if (first == "target_location")
        {
            lines.target = VLLogTrap::TARGET_LOCATION;
            // A bare "target_location" is valid and leaves hasLocation false, so the trap keeps
            // the target its constructor set. With "position 10 20 5" that is (10, 20, 0).
            // Otherwise exactly three coordinates must follow.
            if (tokens.size() != 1)
            {
                float x = 0.0f;
                float y = 0.0f;
                float z = 0.0f;
                if (!parser.checkItemCount(tokeniser, 4, 4) || !readFloat(parser, tokeniser, 1, x) ||
                    !readFloat(parser, tokeniser, 2, y) || !readFloat(parser, tokeniser, 3, z))
                    return false;
                lines.location = MexPoint3d(x, y, z);
                lines.hasLocation = true;
            }
        }
        else
        {
            if (!parser.checkItemCount(tokeniser, 1, 1))
                return false;
            lines.target = first == "target_new_actors" ? VLLogTrap::TARGET_NEW_ACTORS : VLLogTrap::TARGET_ALL_ACTORS;
        }
        lines.hasTarget = true;
        return true;
    }
    if (first == "randomise_targets")
    {
        if (lines.hasRandom || !parser.checkItemCount(tokeniser, 1, 1))
            return false;
        lines.hasRandom = true;
        return true;
    }
    if (first == "casting_limit")
    {
        // A limit of 0 is accepted and means the same as no limit line, since castAtActors takes 0
        // as unlimited.
        if (lines.hasLimit || !parser.checkItemCount(tokeniser, 2, 2) || !parser.parseUnsigned(tokeniser, 1, lines.limit))
            return false;
        lines.hasLimit = true;
        return true;
    }
    if (first == "recharge_time")
    {
        if (lines.hasRecharge || !parser.checkItemCount(tokeniser, 2, 2) ||
            !readFinite(parser, tokeniser, 1, lines.recharge))
            return false;
        lines.hasRecharge = true;
        return true;
    }
    if (first == "name")
    {
        if (!parser.checkItemCount(tokeniser, 2, 2))
            return false;
        lines.name = tokens[1];
        lines.hasName = true;
        return true;
    }
    if (first == "inactive")
        lines.inactive = true;
    // Any other line is passed over.
    return true;
}
} // namespace

MexBasicRandom& VLLogTrap::random()
{
    // Built on first use and shared by all traps, so each shuffle moves on the sequence that the
    // next trap draws from.
    static MexBasicRandom source(0);
    return source;
}

void VLLogTrap::seedRandom(int seed)
{
    // Replaces the state of the shared source in place, which restarts the sequence for every trap
    // at once.
    random() = MexBasicRandom(seed);
}

// The next fire time starts at the current world time, so a new trap needs no initial recharge.
// The target starts at the circle's centre at height 0, which stands unless setTargetLocation is
// called.
VLLogTrap::VLLogTrap(const MexCircle2d& circle, VLLogTrapEffector* pEffector, FireMode fireMode,
                     TargetMode targetMode)
    : SimActor(&VLLogScenario::instance().neutralProcess()),
      targetLocation_(circle.centre().x(), circle.centre().y(), 0.0f), pEffector_(pEffector), fireMode_(fireMode),
      targetMode_(targetMode), nextFireTime_(worldTimeNow())
{
    triggers_.reserve(2);
    // Comes last because the circle is handed this trap as its client, and the members it may call
    // back into must be set by then.
    armTriggerCircle(circle);
}

// Leaves the effector and circle null for perRead to fill. Until that succeeds the trap must not
// be updated or saved, as both follow those pointers.
VLLogTrap::VLLogTrap(PerConstructor) : SimActor(PerConstructor{})
{
}

VLLogTrap::~VLLogTrap()
{
    // The actors hold this trap as an observer, so it must detach from each one before it goes, or
    // they would notify a destroyed object.
    for (const auto& [id, pActor] : observed_)
        pActor->detach(this);
    observed_.clear();
    // Either pointer may still be null if loading failed partway; deleting null does nothing.
    delete pCircle_;
    delete pEffector_;
    for (VLLogTrapTrigger* pTrigger : triggers_)
        delete pTrigger;
}

bool VLLogTrap::read(VLLogTrap*& pTrap, UtlLineTokeniser& tokeniser)
{
    pTrap = nullptr;
    UtlTokeniserParser parser;
    if (!parser.checkItemCount(tokeniser, 1, 1) || !parser.checkOpenBrace(tokeniser))
        return false;
    TrapLines lines;
    while (true)
    {
        // Running out of text before the closing brace fails the block. Testing this on each pass
        // also guards the access to tokens[0] below.
        if (tokeniser.finished())
            return false;
        const UtlLineTokeniser::Tokens& tokens = tokeniser.tokens();
        if (tokens[0] == "}")
        {
            if (tokens.size() != 1)
                return false;
            // Leaves without advancing, so the caller finds the tokeniser on the brace.
            break;
        }
        if (!readTrapLine(parser, tokeniser, lines))
            return false;
        tokeniser.parseNextLine();
    }
    // Nothing has been built for the world yet, so an incomplete block can be dropped here without
    // undoing anything. Recharge, limit, shuffle, name and "inactive" are optional.
    if (!lines.hasSpell || !lines.hasPosition || !lines.hasRange || lines.triggers.empty() || !lines.hasFire ||
        !lines.hasTarget)
        return false;

    // Held by a unique_ptr so that the failure return below frees it; release() hands it to the
    // trap once the spell is known to exist.
    auto pEffector = std::make_unique<VLLogTrapEffector>(std::string_view(lines.spell.c_str(), lines.spell.size()));
    if (!pEffector->hasSpellData())
    {
        const int at = tokeniser.lineNumber();
        tokeniser.setLineNumber(lines.spellLine);
        vlLogScenarioLineError(tokeniser, "the trap's spell \"" + std::string(lines.spell.c_str()) +
                                              "\" is no spell of the data");
        tokeniser.setLineNumber(at);
        return false;
    }

    pTrap = new VLLogTrap(MexCircle2d(lines.centre, lines.range), pEffector.release(), lines.fire, lines.target);
    pTrap->setTrapActive(!lines.inactive);
    // Triggers are added last line first, so triggers_ holds them in reverse of the text.
    // Acceptance needs just one match, so the order changes which trigger is asked first but not
    // the answer.
    for (auto it = lines.triggers.rbegin(); it != lines.triggers.rend(); ++it)
        pTrap->addTrigger(it->release());
    if (lines.hasRecharge)
        pTrap->setRechargeTime(lines.recharge);
    if (lines.hasLocation)
        pTrap->setTargetLocation(lines.location);
    if (lines.hasRandom)
        pTrap->setRandomTargetOrder(true);
    if (lines.hasLimit)
        pTrap->setCastingLimit(lines.limit);
    if (lines.hasName)
        pTrap->setName(lines.name);
    return true;
}

void VLLogTrap::armTriggerCircle(const MexCircle2d& circle)
{
    // The old circle goes before the new one is made, so the trap has at most one. The scenario
    // must have a navigation space at this point, which perRead checks beforehand.
    delete pCircle_;
    pCircle_ = new VLLogTrapTriggerCircle(circle, VLLogScenario::instance().navigation(), this);
}

void VLLogTrap::addTrigger(VLLogTrapTrigger* pTrigger)
{
    triggers_.push_back(pTrigger);
}

bool VLLogTrap::acceptsActor(const VLLogActor& actor) const
{
    // One accepting trigger is enough; a trap with no triggers accepts nobody.
    for (const VLLogTrapTrigger* pTrigger : triggers_)
        if (pTrigger->isTriggeredBy(actor))
            return true;
    return false;
}

void VLLogTrap::addTriggerer(std::uint32_t id)
{
    // The set's insert reports whether the id was absent, so an actor that is already a triggerer
    // does not count as new again.
    if (triggerers_.insert(id).second)
        newTriggerers_.push_back(id);
}

void VLLogTrap::actorEntered(VLLogActor* pActor)
{
    const std::uint32_t id = pActor->clientData();
    pActor->attach(this);
    // Every actor that enters is observed, accepted or not, because a later change of race can
    // make a refused one acceptable.
    observed_[id] = pActor;
    // An id that is already a triggerer, such as one restored from a save, is not tested again and
    // does not become new.
    if (!triggerers_.contains(id) && acceptsActor(*pActor))
        addTriggerer(id);
}

void VLLogTrap::actorLeft(VLLogActor* pActor)
{
    // Erasing an id that was never accepted does nothing. An actor that leaves and comes back is
    // inserted afresh and so counts as new again.
    triggerers_.erase(pActor->clientData());
    // Dropped from observed_ before detaching, so a notification arriving during the detach would
    // match no actor and be ignored.
    stopObserving(pActor);
    pActor->detach(this);
}

void VLLogTrap::stopObserving(VLLogActor* pActor)
{
    // Searches by pointer and not by id, and returns right after the erase because the iterator is
    // no longer valid.
    for (auto it = observed_.begin(); it != observed_.end(); ++it)
        if (it->second == pActor)
        {
            observed_.erase(it);
            return;
        }
}

bool VLLogTrap::beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t data)
{
    VLLogActor* pActor = nullptr;
    // Compared as W4dSubject pointers, since the base part of an actor need not share the actor's
    // own address.
    for (const auto& [id, pObserved] : observed_)
        if (static_cast<W4dSubject*>(pObserved) == pSubject)
            pActor = pObserved;
    if (!pActor)
        return true;
    if (event == 0)
    {
        triggerers_.erase(pActor->clientData());
        stopObserving(pActor);
        // There is no detach call here, unlike in actorLeft; this is the one case that answers
        // false.
        return false;
    }
    if (event == 1 && data == VLLogActor::RACE_CHANGED)
    {
        const std::uint32_t id = pActor->clientData();
        // A change of race can work both ways: an actor now accepted joins as a new triggerer, and
        // one now refused is removed although it still stands in the circle. It stays observed, so
        // a further change is tested too.
        const bool accepted = acceptsActor(*pActor);
        if (accepted)
            addTriggerer(id);
        else
            triggerers_.erase(id);
    }
    return true;
}

double VLLogTrap::update(const double&, std::uint32_t)
{
    // Returns before the bookkeeping at the end, so while the trap is switched off newTriggerers_
    // keeps growing and wasTriggered_ keeps its last value.
    if (!active_.value())
        return updateInterval;

    const double now = worldTimeNow();
    if (!triggerers_.empty() && now >= nextFireTime_ && ownsWorld())
    {
        // Stays true for FIRE_CONTINUOUS, which fires at every recharged update with a triggerer
        // present.
        bool fires = true;
        // wasTriggered_ is the state left by the previous update, so this mode fires only on going
        // from no triggerers to some. If that happens during a recharge the chance passes, and the
        // trap waits until an update has found no triggerers.
        if (fireMode_ == FIRE_ON_FIRST_TRIGGER)
            fires = !wasTriggered_;
        else if (fireMode_ == FIRE_ON_EACH_TRIGGER)
            fires = !newTriggerers_.empty();
        else if (fireMode_ == FIRE_ONCE)
            isActive(false);
        if (fires)
        {
            if (targetMode_ == TARGET_LOCATION)
                pEffector_->castAtLocation(targetLocation_);
            else if (targetMode_ == TARGET_NEW_ACTORS)
                castAtActors(newTriggerers_);
            else
                castAtActors(ctl_vector<std::uint32_t>(triggerers_.begin(), triggerers_.end()));
            // Only a real firing starts the recharge; an update that the fire mode turned down
            // leaves the time alone. With a recharge of 0 the trap is ready again at the next
            // update.
            nextFireTime_ = now + rechargeTime_.value();
        }
    }
    // Cleared whether or not the trap fired. With a recharge of 10 s and a cast at time 100, an
    // actor entering at 105 is gone from this list well before 110, so FIRE_ON_EACH_TRIGGER does
    // not fire for it then.
    newTriggerers_.clear();
    wasTriggered_ = !triggerers_.empty();
    return updateInterval;
}

// Takes the list by value, so shuffling does not reorder the caller's ids.
void VLLogTrap::castAtActors(ctl_vector<std::uint32_t> ids)
{
    std::size_t left = castingLimit_ != 0 ? castingLimit_ : ids.size();
    if (randomOrder_)
    {
        MexBasicRandom& source = random();
        for (std::size_t i = 1; i < ids.size(); ++i)
        {
            // Scales a draw below range() to an index from 0 to i, so each element may swap with
            // an earlier one or stay put. At i = 3, a draw of half the range gives j = 2.
            // Multiplying before dividing keeps the fraction that integer division would lose.
            const auto j = static_cast<std::size_t>(source.next()) * (i + 1) / static_cast<std::size_t>(MexBasicRandom::range());
            std::swap(ids[i], ids[j]);
        }
    }
    const VLLogScenario& scenario = VLLogScenario::instance();
    for (const std::uint32_t id : ids)
    {
        if (left == 0)
            return;
        // Ids can outlive their actors. One that is gone is skipped without using up the limit:
        // with a limit of 2 and ids 4, 7, 9 where 4 is gone, the casts go to 7 and 9.
        if (!scenario.hasActor(id))
            continue;
        pEffector_->castAt(&scenario.actor(id));
        --left;
    }
}

// The order of the fields and the places where raw mode is switched must match perRead step for
// step. The trap must have an armed circle, as its centre and radius are taken from there.
void perWrite(PerOstream& out, const VLLogTrap& trap)
{
    Persistence& persistence = Persistence::instance();
    out << static_cast<const SimActor&>(trap) << trap.name_ << trap.pEffector_ << trap.triggers_;
    perWriteRaw(out, static_cast<std::int32_t>(trap.fireMode_));
    perWriteRaw(out, static_cast<std::int32_t>(trap.targetMode_));
    out << trap.rechargeTime_ << trap.active_;
    const MexCircle2d& circle = trap.pCircle_->circle();
    persistence.setRawMode(out, true);
    out << circle.centre() << circle.radius();
    persistence.setRawMode(out, false);
    out << trap.wasTriggered_ << trap.nextFireTime_;
    persistence.setRawMode(out, true);
    perWriteCount(out, static_cast<std::uint32_t>(trap.triggerers_.size()));
    for (const std::uint32_t id : trap.triggerers_)
        perWriteRaw(out, id);
    perWriteCount(out, static_cast<std::uint32_t>(trap.newTriggerers_.size()));
    for (const std::uint32_t id : trap.newTriggerers_)
        perWriteRaw(out, id);
    persistence.setRawMode(out, false);
}

namespace
{
bool readIds(PerIstream& in, const char* what, ctl_vector<std::uint32_t>& ids)
{
    const std::uint32_t count = Persistence::instance().readCount(in, 4, VLLogScenario::instance().actorIdLimit(), what);
    ids.reserve(count);
    // Stops at the first failed read, so a truncated save does not run through the rest of the
    // count.
    for (std::uint32_t i = 0; i < count && !in.failed(); ++i)
    {
        std::uint32_t id = 0;
        perReadRaw(in, id);
        ids.push_back(id);
    }
    return !in.failed();
}
} // namespace

void perRead(PerIstream& in, VLLogTrap& trap)
{
    Persistence& persistence = Persistence::instance();
    in >> static_cast<SimActor&>(trap) >> trap.name_;
    perReadOwnedPointer(in, trap.pEffector_);
    in >> trap.triggers_;
    // Read as plain integers and turned into enums only after the range checks below.
    std::int32_t fire = 0;
    std::int32_t target = 0;
    perReadRaw(in, fire);
    perReadRaw(in, target);
    in >> trap.rechargeTime_ >> trap.active_;
    MexPoint2d centre;
    float radius = 0.0f;
    persistence.setRawMode(in, true);
    in >> centre >> radius;
    persistence.setRawMode(in, false);
    in >> trap.wasTriggered_ >> trap.nextFireTime_;
    ctl_vector<std::uint32_t> triggerers;
    ctl_vector<std::uint32_t> newTriggerers;
    persistence.setRawMode(in, true);
    // The && skips the second list once the first has failed. The result can be dropped because
    // the failure stays in the stream, and it is tested after raw mode is switched off again.
    readIds(in, "trap triggerers", triggerers) && readIds(in, "new trap triggerers", newTriggerers);
    persistence.setRawMode(in, false);
    if (in.failed())
        return;

    // The chain reports only the first problem found. A saved fire mode of 4, for example, fails
    // here before the cast to FireMode.
    if (fire < VLLogTrap::FIRE_ONCE || fire > VLLogTrap::FIRE_ON_EACH_TRIGGER)
        in.fail("a saved trap's fire mode " + std::to_string(fire) + " is not 0 to 3");
    else if (target < VLLogTrap::TARGET_LOCATION || target > VLLogTrap::TARGET_ALL_ACTORS)
        in.fail("a saved trap's target mode " + std::to_string(target) + " is not 0 to 2");
    else if (!trap.pEffector_ || !trap.pEffector_->spell())
        in.fail("a saved trap lacks its effector");
    else if (!std::isfinite(centre.x()) || !std::isfinite(centre.y()) || !std::isfinite(radius) || !(radius > 0.0f))
        in.fail("a saved trap's circle is not a finite circle");
    else if (!std::isfinite(trap.nextFireTime_) || !std::isfinite(trap.rechargeTime_.value()))
        in.fail("a saved trap's times are not finite");
    else if (!VLLogScenario::instance().hasNavigation())
        in.fail("a saved trap is read without a navigation space");
    // acceptsActor follows every trigger pointer without a test, so a null one has to be refused
    // here.
    for (const VLLogTrapTrigger* pTrigger : trap.triggers_)
        if (!pTrigger && !in.failed())
            in.fail("a saved trap holds a null trigger");
    if (in.failed())
        return;

    trap.fireMode_ = static_cast<VLLogTrap::FireMode>(fire);
    trap.targetMode_ = static_cast<VLLogTrap::TargetMode>(target);
    trap.triggerers_.clear();
    trap.triggerers_.insert(triggerers.begin(), triggerers.end());
    trap.newTriggerers_ = newTriggerers;
    trap.targetLocation_ = MexPoint3d(centre.x(), centre.y(), 0.0f);
    trap.randomOrder_ = false;
    trap.castingLimit_ = 0;
    // Armed last, so that an actor the circle reports finds the triggers and restored triggerers
    // in place. One already among the triggerers then does not become new through loading.
    trap.armTriggerCircle(MexCircle2d(centre, radius));
}

std::ostream& operator<<(std::ostream& out, const VLLogTrap& trap)
{
    // Printed on both the start and end lines so that the two can be paired when several traps are
    // dumped.
    const void* pAddress = &trap;
    out << "VLLogTrap " << pAddress << " start\n"
        << "name " << trap.name() << ", fire mode " << trap.fireMode_ << ", target mode " << trap.targetMode_
        << ", active " << trap.isTrapActive() << ", spent " << trap.isSpent() << "\n"
        << "triggerers " << trap.triggerers_.size() << ", new " << trap.newTriggerers_.size() << ", next fire "
        << trap.nextFireTime_ << "\n";
    // Tested because a trap whose loading failed may have no circle; the rest of the dump follows
    // no owned pointer.
    if (trap.pCircle_)
        out << *trap.pCircle_;
    return out << "VLLogTrap " << pAddress << " end\n";
}
