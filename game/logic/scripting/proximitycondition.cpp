/*
 * Counts the actors near a point or a centre actor and compares the count with a threshold. The
 * parser gathers the block into locals, builds the condition only for an accepted block, and looks
 * up the centre and the specific actor once, at that time. A test then measures one distance
 * directly or asks the navigation manager for a circle of bodies, whose ids are narrowed by
 * invisibility and by class. Races are filtered inside that query through a mask derived from the
 * race list, which both parsing and loading must rebuild.
 */
#include "game/logic/scripting/proximitycondition.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/actors/mobileactor.hpp"
#include "game/logic/scenario/helpers.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scripting/actorconditions.hpp"
#include "game/logic/services/persistence.hpp"

#include "game/data/dataparser.hpp"
#include "game/data/objectdata.hpp"
#include "game/data/race.hpp"
#include "maths/circle2d.hpp"
#include "maths/point3d.hpp"
#include "navigation/manager.hpp"
#include "navigation/mobileactor.hpp"
#include "navigation/racefilter.hpp"
#include "persistence/persistence.hpp"
#include "persistence/string.hpp"
#include "persistence/vector.hpp"
#include "utility/linetokeniser.hpp"
#include "world/entity.hpp"

#include <algorithm>
#include <cmath>
#include <ostream>

namespace
{
const VLLogScenarioImpl& scenario()
{
    return VLLogScenarioImpl::instance();
}

// The live logic actor of a world id; null when none.
VLLogActor* actorOf(std::uint32_t id)
{
    return scenario().hasActor(id) ? &scenario().actor(id) : nullptr;
}

// Null and actors that are not mobile count as visible, since the cast gives null for both. The
// test relies on this when an id no longer has an actor.
bool isInvisibleMobile(const VLLogActor* pActor)
{
    const auto* pMobile = dynamic_cast<const VLLogMobileActor*>(pActor);
    return pMobile && pMobile->isInvisible();
}

bool named(const ctl_vector<string>& names, const string& name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

MexPoint3d positionOf(const VLLogActor& actor)
{
    MexPoint3d point;
    actor.position(&point);
    return point;
}
} // namespace

VLLogActorsProximityCondition::VLLogActorsProximityCondition(const string& name) : SimCondition(name) {}

VLLogActorsProximityCondition::VLLogActorsProximityCondition(PerConstructor) : SimCondition(PerConstructor{}) {}

VLLogActorsProximityCondition::~VLLogActorsProximityCondition()
{
    // Either pointer stays null when its flag is off, and deleting null does nothing.
    delete pPoint_;
    delete pTypes_;
}

SimCondition* VLLogActorsProximityCondition::parse(UtlLineTokeniser& tokeniser)
{
    const string name = vlscript::wordAt(tokeniser.tokens(), 1);
    bool success = true;
    std::int32_t number = -1;
    double radius = -1.0;
    // These defaults double as the mark for "no point given" and are compared again once the block
    // has been read.
    double x = -10000.0;
    double y = -10000.0;
    ctl_vector<std::int32_t> races;
    ctl_vector<string> types;
    ctl_vector<string> morphTypes;
    bool ignoreIfInvisible = false;
    string centreClass;
    std::int32_t centreRace = 0;
    vlscript::readBlock(tokeniser, "proximity", [&](const vlscript::Tokens& tokens) {
        const string& word = tokens[0];
        if (word == "number")
            number = vlscript::integerAt(tokens, 1);
        else if (word == "radius")
            radius = vlscript::realAt(tokens, 1);
        else if (word == "race")
        {
            const string raceName = vlscript::wordAt(tokens, 1);
            success = scenario().raceIsKnown(raceName.view());
            // An unknown race adds nothing to the list, so a later good line can still have the
            // block accepted with the remaining races.
            if (success)
                races.push_back(scenario().raceByName(raceName.view()));
        }
        else if (word == "type")
        {
            readTypeList(types, tokeniser);
            success = true;
        }
        else if (word == "if_morphed_deactivate_types")
        {
            readTypeList(morphTypes, tokeniser);
            success = true;
        }
        else if (word == "to_actor")
        {
            // Read into temporaries so that a reference that cannot be read leaves the centre of
            // an earlier line as it was.
            string readClass;
            std::int32_t readRace = 0;
            success = readActorReference(readClass, readRace, tokeniser);
            if (success)
            {
                centreClass = readClass;
                centreRace = readRace;
            }
        }
        // A short "point" line keeps the coordinate it does not give.
        else if (word == "point")
        {
            if (tokens.size() > 1)
                x = vlscript::realAt(tokens, 1);
            if (tokens.size() > 2)
                y = vlscript::realAt(tokens, 2);
        }
        else if (word == "ignore_if_invisible")
            ignoreIfInvisible = true;
    });
    // Nothing has been allocated yet, so a refused block needs no cleanup.
    if (!success)
        return nullptr;

    auto* pCondition = new VLLogActorsProximityCondition(name);
    VLLogActorsProximityCondition& condition = *pCondition;
    // Both coordinates must still be at the default for the point to count as absent. "point 50"
    // gives x 50 and y -10000, which is a point.
    condition.isPoint_ = !(std::abs(x + 10000.0) < 0.0001 && std::abs(y + 10000.0) < 0.0001);
    if (condition.isPoint_)
        condition.pPoint_ = new MexPoint2d(static_cast<float>(x), static_cast<float>(y));
    // Records that a centre was asked for, not that one was found. If the lookup below finds no
    // actor, the flag stays true, the test counts 0, and a condition with number 1 or more does
    // not hold.
    condition.isActor_ = !centreClass.empty();
    if (condition.isActor_)
    {
        condition.centre_.hold(vlscript::firstActorOfClass(centreClass, centreRace));
        if (condition.centre_.get())
        {
            // The morph list and the invisibility option are taken over only with a centre actor;
            // a condition with just a point keeps their defaults.
            if (!morphTypes.empty())
            {
                condition.morphedOff_ = true;
                condition.morphTypes_ = morphTypes;
            }
            condition.ignoreIfInvisible_ = ignoreIfInvisible;
        }
    }
    condition.filterOnRace_ = !races.empty();
    condition.races_ = races;
    condition.buildRaceMask();
    condition.filterOnType_ = !types.empty();
    if (condition.filterOnType_)
        condition.pTypes_ = new ctl_vector<string>(types);
    condition.radius_ = static_cast<float>(radius);
    condition.number_ = number;
    // One wanted actor of one wizard class and one race can be a single known actor, so it is held
    // here and the test can skip the navigation query. If none is found, specific_ stays empty and
    // the test counts bodies in the circle instead.
    if (condition.centre_.get() && number == 1 && types.size() == 1 && races.size() == 1)
    {
        const VLPhysObjectData* pData = VLPhysDataParser::instance().objectData(types[0].view());
        if (pData && pData->actorType() == WIZARD)
            condition.specific_.hold(vlscript::firstActorOfClass(types[0], races[0]));
    }
    vlscript::reportCondition(condition);
    return pCondition;
}

// A set bit leaves a race out. All nine bits start set and each listed race clears its own: races
// 0 and 3 turn 0x1FF into 0x1F6. The slot test keeps the shift in range, and the recount follows
// because the mask is written directly.
void VLLogActorsProximityCondition::buildRaceMask()
{
    raceMask_ = NavRaceMask(0x1FFu);
    for (const std::int32_t race : races_)
        if (vlscript::isRaceSlot(race))
            raceMask_.mask &= ~(1u << race);
    raceMask_.recount();
}

// Works in the plane: height plays no part, unlike in the direct measurement of the specific
// actor. Without navigation nothing is found and the count is 0.
std::int32_t VLLogActorsProximityCondition::countAround(const MexPoint2d& centre, ctl_vector<std::uint32_t>& found) const
{
    if (!scenario().hasNavigation())
        return 0;
    ctl_pvector<NavMobileActor> bodies;
    bodies.reserve(60);
    const NavRaceMaskFilter filter(raceMask_);
    // With no races listed the mask would exclude all of them, so the query then gets no filter at
    // all.
    scenario().navigation().actorsInCircle(MexCircle2d(centre, radius_), false, filterOnRace_ ? &filter : nullptr,
                                           bodies);
    found.reserve(bodies.size());
    // Ids are kept rather than pointers; the later steps look up the logic actor for each and cope
    // when there is none.
    for (const NavMobileActor* pBody : bodies)
        found.push_back(pBody->entity().clientData());
    return static_cast<std::int32_t>(found.size());
}

bool VLLogActorsProximityCondition::doIsSatisfied()
{
    ctl_vector<std::uint32_t> found;
    std::int32_t count = 0;
    // A point wins when both kinds of centre are set. With no point and no centre actor left, or
    // with the check morphed off, the count stays 0 and still goes through the number test below.
    if (isPoint_)
        count = countAround(*pPoint_, found);
    else if (isActor_ && centre_.get())
    {
        const VLLogActor& centre = *centre_.get();
        // Needs both the morph enchantment and a current class on the list; a morph into some
        // other class leaves the check running.
        const bool morphed = morphedOff_ && centre.hasEnchantment(VLLogEnchantmentCode::MORPH) &&
                             named(morphTypes_, string(centre.physicalData().name()));
        if (!morphed)
        {
            // This branch answers by itself: parsing has already fixed the number, race and class,
            // so none of the later filters apply.
            if (const VLLogActor* pSpecific = specific_.get())
            {
                if (ignoreIfInvisible_ && (isInvisibleMobile(&centre) || isInvisibleMobile(pSpecific)))
                    return false;
                const MexPoint3d a = positionOf(centre);
                const MexPoint3d b = positionOf(*pSpecific);
                const double dx = a.x() - b.x();
                const double dy = a.y() - b.y();
                const double dz = a.z() - b.z();
                // Compares squares to avoid a root, and the edge counts as inside. With radius 10,
                // offsets 6, 8, 0 give 100 against 100 and hold; offsets 6, 8, 1 give 101 and do
                // not.
                return dx * dx + dy * dy + dz * dz <= static_cast<double>(radius_) * radius_;
            }
            const MexPoint3d at = positionOf(centre);
            count = countAround(MexPoint2d(at.x(), at.y()), found);
        }
    }
    // Removing actors can only lower the count, so the walk is skipped when there are too few
    // already.
    if (count >= number_ && ignoreIfInvisible_)
    {
        // Runs from the back, so an erase shifts only entries already looked at.
        for (std::size_t i = found.size(); i-- > 0;)
            if (isInvisibleMobile(actorOf(found[i])))
                found.erase(found.begin() + static_cast<std::ptrdiff_t>(i));
        count = static_cast<std::int32_t>(found.size());
    }
    if (count < number_)
        return false;
    if (!filterOnType_)
        return true;
    // Counts again from zero, now by class, and stops once enough match: with number 2 and three
    // matches among five ids, the third match is never counted.
    count = 0;
    for (const std::uint32_t id : found)
    {
        if (count >= number_)
            break;
        const VLLogActor* pActor = actorOf(id);
        if (pActor && named(*pTypes_, string(pActor->physicalData().name())))
            ++count;
    }
    return count >= number_;
}

void VLLogActorsProximityCondition::print(std::ostream& out)
{
    SimCondition::print(out);
    out << "Proximity_Condition point? " << isPoint_ << " OR actor? " << isActor_ << " filterOnRace? " << filterOnRace_
        << ' ';
    for (const std::int32_t race : races_)
    {
        vlscript::printRace(out, race);
        out << '\n';
    }
    out << " number " << number_ << " radius " << radius_ << " filterOnType? " << filterOnType_;
    // A point ends the text here, in line with the test, which ignores the centre actor when there
    // is a point.
    if (isPoint_)
    {
        out << " check point " << *pPoint_;
        return;
    }
    if (!isActor_)
        return;
    out << " pActor " << static_cast<const void*>(centre_.get());
    if (centre_.get())
        out << " id " << centre_.get()->clientData();
    if (specific_.get())
        out << "specific actor defined " << specific_.get()->clientData();
    out << " morphed off? " << morphedOff_ << ' ';
    for (const string& type : morphTypes_)
        out << type << '\n';
    out << " ignore if invisible? " << ignoreIfInvisible_ << ' ';
}

bool VLLogActorsProximityCondition::beNotified(W4dSubject* pSubject, std::int32_t event, std::int32_t)
{
    // Each reference answers for its own actor; one actor may be both.
    const bool keepCentre = centre_.notified(pSubject, event);
    // Both calls are made before their results are joined; an && on the calls themselves would
    // skip the second reference whenever the first answered false.
    const bool keepSpecific = specific_.notified(pSubject, event);
    return keepCentre && keepSpecific;
}

// The order here is the saved layout, so perRead must change along with it.
void perWrite(PerOstream& out, const VLLogActorsProximityCondition& condition)
{
    out << static_cast<const SimCondition&>(condition) << condition.isPoint_ << condition.isActor_
        << condition.centre_.get();
    out << condition.pPoint_ << condition.filterOnRace_ << condition.races_ << condition.filterOnType_
        << condition.pTypes_ << condition.radius_ << condition.number_ << condition.morphedOff_
        << condition.morphTypes_ << condition.ignoreIfInvisible_ << condition.specific_.get();
}

void perRead(PerIstream& in, VLLogActorsProximityCondition& condition)
{
    in >> static_cast<SimCondition&>(condition) >> condition.isPoint_ >> condition.isActor_ >>
        condition.centre_.pointer();
    perReadOwnedPointer(in, condition.pPoint_);
    in >> condition.filterOnRace_ >> condition.races_ >> condition.filterOnType_;
    perReadOwnedPointer(in, condition.pTypes_);
    in >> condition.radius_ >> condition.number_ >> condition.morphedOff_ >> condition.morphTypes_ >>
        condition.ignoreIfInvisible_ >> condition.specific_.pointer();
    // Fields that the test reads are made consistent with their flags.
    if (!in.failed() && ((condition.isPoint_ && !condition.pPoint_) || (condition.filterOnType_ && !condition.pTypes_)))
        in.fail("VLLogActorsProximityCondition: a flagged point or type list is missing");
    // The mask is not saved. It has to be made from the loaded races before the first query uses
    // it.
    condition.buildRaceMask();
    VLLogPersistence& persistence = VLLogPersistence::instance();
    // Both slots were filled without hold(), so each needs its own observer link, even when they
    // name the same actor.
    persistence.registerObserverLink(&condition, condition.centre_.location());
    persistence.registerObserverLink(&condition, condition.specific_.location());
}
