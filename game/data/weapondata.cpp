/*
 * Holds the values of a weapon and the records attached to it, the burn data and the missile
 * timings. A weapon keeps everything in one implementation object that it owns, and copying a
 * weapon duplicates that object with its records. Setters keep derived values in step with their
 * source: the square of the range and the tangents of the arcs. Those must therefore be changed
 * through the setters or through scaling, never on their own.
 */
#include "game/data/weapondata.hpp"

#include "base/debugprint.hpp"
#include "game/data/textvalues.hpp"
#include "utility/linetokeniser.hpp"

#include <cmath>
#include <numbers>
#include <ostream>

namespace
{
// Five degrees in radians, about 0.0873, measured from the middle of the arc to its edge.
constexpr float defaultHalfArc = static_cast<float>(5.0 * std::numbers::pi / 180.0);
}

VLPhysBurnData VLPhysBurnData::read(UtlLineTokeniser& tokeniser)
{
    VLPhysBurnData data;
    // Starts at the tokeniser's current line and stops on the closing brace without moving past
    // it, which is left to the caller. The loop also ends when the input does, and it does not
    // report the missing brace.
    for (; !tokeniser.finished() && tokeniser.tokens()[0] != "}"; tokeniser.parseNextLine())
    {
        const auto& tokens = tokeniser.tokens();
        // Lines that are not a keyword with one value are passed over, so "percentage" alone keeps
        // the default. Keywords are compared in lower case only.
        if (tokens.size() != 2)
            continue;
        if (tokens[0] == "duration")
            data.duration = vlPhysLeadingDouble(tokens[1]);
        else if (tokens[0] == "percentage")
            data.percentage = vlPhysLeadingDouble(tokens[1]);
        else if (tokens[0] == "savingthrowmodifier")
            data.savingThrowModifier = vlPhysLeadingInt(tokens[1]);
        else if (tokens[0] == "flameexemplar")
        {
            data.flameExemplar = tokens[1];
            // The flag tells a flame named in the file apart from the default.
            data.hasFlameExemplar = true;
        }
    }
    return data;
}

std::ostream& operator<<(std::ostream& out, const VLPhysBurnData& data)
{
    return out << "VLPhysBurnData :" << data.flameExemplar << " for " << data.duration << " seconds.";
}

// The angle is in radians, as the tangent needs. The name is kept as given, and the weapon's
// lookup compares it with a lower-cased word, so it must be passed in lower case to be found.
VLPhysMissileTiming::VLPhysMissileTiming(const string& animationName, double delay, float launchAngle)
    : delay_(delay), animationName_(animationName), launchAngle_(launchAngle), launchAngleTangent_(std::tan(launchAngle))
{
}

std::ostream& operator<<(std::ostream& out, const VLPhysMissileTiming& timing)
{
    return out << "  " << timing.animationName_ << ": delay " << timing.delay_ << "  launch angle "
               << static_cast<double>(timing.launchAngle_);
}

VLPhysWeaponDataImpl::VLPhysWeaponDataImpl()
    : verticalFireArc(defaultHalfArc), verticalFireArcTangent(std::tan(defaultHalfArc)),
      horizontalFireArc(defaultHalfArc), horizontalFireArcTangent(std::tan(defaultHalfArc))
{
}

// Written out because the burn data and the timings sit behind unique pointers, which cannot be
// copied. A member added to the class must be added here too, or copies silently get its default
// value.
VLPhysWeaponDataImpl::VLPhysWeaponDataImpl(const VLPhysWeaponDataImpl& other)
    : range(other.range), squaredRange(other.squaredRange), minRange(other.minRange),
      verticalRangeMinimum(other.verticalRangeMinimum), verticalRangeMaximum(other.verticalRangeMaximum),
      damage(other.damage), type(other.type), verticalScope(other.verticalScope), usageMode(other.usageMode),
      attackTime(other.attackTime), damageMultiplierAgainstUndead(other.damageMultiplierAgainstUndead),
      bodyTypeMultipliers(other.bodyTypeMultipliers), line(other.line), weaponLink(other.weaponLink),
      additionalWeaponLinks(other.additionalWeaponLinks), speed(other.speed), projectile(other.projectile),
      verticalFireArc(other.verticalFireArc), verticalFireArcTangent(other.verticalFireArcTangent),
      horizontalFireArc(other.horizontalFireArc), horizontalFireArcTangent(other.horizontalFireArcTangent),
      pBurnData(other.pBurnData ? std::make_unique<VLPhysBurnData>(*other.pBurnData) : nullptr),
      hasRadialDamage(other.hasRadialDamage), radialDamage(other.radialDamage), spellName(other.spellName)
{
    // Clones the timings in their order, since the lookup returns the first match.
    for (const auto& pTiming : other.missileTimings)
        missileTimings.push_back(std::make_unique<VLPhysMissileTiming>(*pTiming));
}

VLPhysWeaponData::VLPhysWeaponData() : pImpl_(new VLPhysWeaponDataImpl) {}

// Copies the implementation object and not just the pointer; two weapons sharing one would both
// delete it.
VLPhysWeaponData::VLPhysWeaponData(const VLPhysWeaponData& other) : pImpl_(new VLPhysWeaponDataImpl(*other.pImpl_)) {}

VLPhysWeaponData::~VLPhysWeaponData()
{
    delete pImpl_;
}

void VLPhysWeaponData::setRange(float range)
{
    pImpl_->range = range;
    // Must follow every change of the range, so that distances can be compared without a square
    // root.
    pImpl_->squaredRange = range * range;
}

void VLPhysWeaponData::setVerticalRange(float minimum, float maximum)
{
    pImpl_->verticalRangeMinimum = minimum;
    pImpl_->verticalRangeMaximum = maximum;
}

float VLPhysWeaponData::damageMultiplier(UndeadType type) const
{
    // Only the undead have a factor of their own; other targets take the full damage.
    return type == UNDEAD ? pImpl_->damageMultiplierAgainstUndead : 1.0f;
}

void VLPhysWeaponData::setVerticalFireArc(float halfArc)
{
    pImpl_->verticalFireArc = halfArc;
    // Takes the half arc in radians, not the full arc of the file.
    pImpl_->verticalFireArcTangent = std::tan(static_cast<double>(halfArc));
}

void VLPhysWeaponData::setHorizontalFireArc(float halfArc)
{
    pImpl_->horizontalFireArc = halfArc;
    pImpl_->horizontalFireArcTangent = std::tan(static_cast<double>(halfArc));
}

void VLPhysWeaponData::setBurnData(const VLPhysBurnData& data)
{
    // Replaces and frees earlier burn data, so references to it obtained before this call become
    // invalid.
    pImpl_->pBurnData = std::make_unique<VLPhysBurnData>(data);
}

bool VLPhysWeaponData::hasBodyTypeMultiplier(std::int32_t code) const
{
    return pImpl_->bodyTypeMultipliers.count(code) != 0;
}

void VLPhysWeaponData::setBodyTypeMultiplier(std::int32_t code, float factor)
{
    // emplace does nothing when the code is already there, so the first factor wins: 0.5 followed
    // by 0.7 stays 0.5. Callers that want to refuse a repeated code have to ask
    // hasBodyTypeMultiplier first.
    pImpl_->bodyTypeMultipliers.emplace(code, factor);
}

float VLPhysWeaponData::bodyTypeMultiplier(std::int32_t code) const
{
    const auto it = pImpl_->bodyTypeMultipliers.find(code);
    // A missing code is neutral, so callers need not check for it before multiplying.
    return it == pImpl_->bodyTypeMultipliers.end() ? 1.0f : it->second;
}

bool VLPhysWeaponData::hasMissileTiming(std::string_view animationName) const
{
    return missileTiming(animationName) != nullptr;
}

const VLPhysMissileTiming* VLPhysWeaponData::missileTiming(std::string_view animationName) const
{
    // Only the word asked for is lower-cased, not the stored names. The pointer returned belongs
    // to the weapon and is null when no timing matches.
    const string lower = vlPhysLowerCased(animationName);
    for (const auto& pTiming : pImpl_->missileTimings)
        if (pTiming->animationName() == lower)
            return pTiming.get();
    return nullptr;
}

void VLPhysWeaponData::addMissileTiming(std::unique_ptr<VLPhysMissileTiming> pTiming)
{
    // Takes ownership and does not look for duplicates; a later timing for the same animation is
    // stored but not found by name.
    pImpl_->missileTimings.push_back(std::move(pTiming));
}

void VLPhysWeaponData::scale(float factor)
{
    pImpl_->range *= factor;
    // The square grows with the square of the factor: at factor 2 a range of 3 becomes 6 and its
    // square goes from 9 to 36. Vertical range, fire arcs and speed are left as they are.
    pImpl_->squaredRange *= factor * factor;
    pImpl_->minRange *= factor;
    const MexPoint3d& a = pImpl_->line.end1();
    const MexPoint3d& b = pImpl_->line.end2();
    // Both ends are scaled about the origin, so the line moves as well as grows. The new line is
    // complete before it replaces the one that a and b refer to, and -1 marks its length as not
    // yet computed.
    pImpl_->line = MexLine3d(MexPoint3d(a.x() * factor, a.y() * factor, a.z() * factor),
                             MexPoint3d(b.x() * factor, b.y() * factor, b.z() * factor), -1.0f);
}

std::ostream& operator<<(std::ostream& out, VLPhysWeaponType type)
{
    switch (type)
    {
    case CLOSE_COMBAT:
        return out << "Close Combat";
    case RANGED_ARC:
        return out << "Ranged (arced)";
    case RANGED_LINEAR:
        return out << "Ranged (linear)";
    case SPELL_RANGED_LINEAR:
        return out << "Spell (linear)";
    }
    // Reached only by values outside the four cases, for instance a number cast to the type, and
    // prints that number.
    return out << "Unknown weapon type " << static_cast<std::int32_t>(type);
}

std::ostream& operator<<(std::ostream& out, const VLPhysWeaponData& data)
{
    baseWriteDebugStart(out, "VLPhysWeaponData", &data);
    out << static_cast<VLPhysWeaponType>(data.type()) << " range " << static_cast<double>(data.range()) << " damage "
        << data.damage() << std::endl;
    for (const auto& pTiming : data.pImpl_->missileTimings)
        out << *pTiming << std::endl;
    // The burn data is optional and its pointer may be null, so it is asked for only after this
    // check.
    if (data.hasBurnData())
        out << data.burnData() << std::endl;
    baseWriteDebugEnd(out, "VLPhysWeaponData", &data);
    return out;
}
