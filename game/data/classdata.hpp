/*
 * Stores the per-class values that a class block can set. Each class object owns a plain value
 * part, built in its constructor and filled in by the class reader through mobileImpl, wizardPart
 * or immobileImpl, while the const accessors read the same part. A wizard therefore has three
 * layers: the common part of the base, the mobile part and its own. The mobile and immobile parts
 * sit in a unique_ptr that is never replaced here, so the accessors use them without a null test,
 * and the objects cannot be copied.
 */
#pragma once
// The three kinds of class: mobile (creatures that move through navigation), wizard (a mobile
// class with the wizard's values) and immobile (buildings, places, usable objects).

#include "game/data/invisibilitydata.hpp"
#include "game/data/objectdata.hpp"
#include "maths/radians.hpp"
#include "navigation/flightdata.hpp"

#include <array>

// The starting values below hold for whatever the block leaves out, so changing one changes the
// classes that rely on it.
class VLPhysMobileObjectDataImpl
{
public:
    VLPhysMobileObjectDataImpl() = default;
    virtual ~VLPhysMobileObjectDataImpl() = default;

    // Creates the flight data with its defaults, or deletes it.
    void setFlier(bool flier);

    float speed = 5.0f;
    // Both slope factors are replaced by the context's defaults when the class reader creates the
    // object, before any line is read.
    float uphillSpeedFactor = 1.0f;
    float downhillSpeedFactor = 1.0f;
    MexRadians turnRate = NavFlightData::degrees(360.0f);
    float forwardsDistance = 1.5f;
    MexRadians turnThreshold = NavFlightData::degrees(3.0f);
    // The "clearance" line sets this and the next field together, and takes twice this one as
    // health bar length if none is set.
    float clearance = 0.5f;
    float interactionClearance = 1.0f;
    double manaPerSecond = 1.0;
    // Being a flier is the same as owning this object; no separate flag needs to be kept in step.
    std::unique_ptr<NavFlightData> pFlightData;
    // Held as a plain integer; the class's locomotion() casts it back to the enum.
    std::int32_t locomotion = NO_LOCOMOTION;
    InvisibilityData invisibility;
    // 0 walks upright, 1 flat on the terrain, 2 tilted forwards.
    std::int32_t walkStyle = 0;
    // This and canEat start out true because the class keywords can only take them away.
    bool canHandleObjects = true;
    bool canEat = true;
    bool walksAcrossFluids = false;
    bool ambler = false;
    string selectionVMailId = "no_v_mail";
    string taskVMailId = "no_v_mail";
    string attackVMailId = "no_v_mail";
    // Set together with both names by one line; until then the two strings are empty.
    bool hasTransformation = false;
    string transformationClass;
    string transformationSpell;
};

class VLPhysMobileObjectData : public VLPhysObjectData
{
public:
    explicit VLPhysMobileObjectData(const string& name);
    ~VLPhysMobileObjectData() override;

    bool isMobile() const override { return true; }

    LocomotionType locomotion() const { return static_cast<LocomotionType>(pMobile_->locomotion); }
    float speed() const { return pMobile_->speed; }
    float uphillSpeedFactor() const { return pMobile_->uphillSpeedFactor; }
    float downhillSpeedFactor() const { return pMobile_->downhillSpeedFactor; }
    std::int32_t walkStyle() const { return pMobile_->walkStyle; }
    double manaPerSecond() const { return pMobile_->manaPerSecond; }
    MexRadians turnRate() const { return pMobile_->turnRate; }
    MexRadians turnThreshold() const { return pMobile_->turnThreshold; }
    float forwardsDistance() const { return pMobile_->forwardsDistance; }
    float clearance() const { return pMobile_->clearance; }
    float interactionClearance() const { return pMobile_->interactionClearance; }
    bool canHandleObjects() const { return pMobile_->canHandleObjects; }
    bool canEat() const { return pMobile_->canEat; }
    bool isFlier() const { return pMobile_->pFlightData != nullptr; }
    // Only for a flier.
    const NavFlightData& flierData() const { return *pMobile_->pFlightData; }
    bool walksAcrossFluids() const { return pMobile_->walksAcrossFluids; }
    const InvisibilityData& invisibilityData() const { return pMobile_->invisibility; }
    InvisibilityData& invisibilityData() { return pMobile_->invisibility; }
    bool isAmbler() const { return pMobile_->ambler; }
    const string& selectionVMailId() const { return pMobile_->selectionVMailId; }
    const string& taskVMailId() const { return pMobile_->taskVMailId; }
    const string& attackVMailId() const { return pMobile_->attackVMailId; }
    bool hasTransformation() const { return pMobile_->hasTransformation; }
    const string& transformationClass() const { return pMobile_->transformationClass; }
    const string& transformationSpell() const { return pMobile_->transformationSpell; }

    VLPhysMobileObjectDataImpl& mobileImpl() { return *pMobile_; }

private:
    std::unique_ptr<VLPhysMobileObjectDataImpl> pMobile_;
};

// Held by value in the wizard class, next to the mobile part it inherits.
struct VLPhysWizardPart
{
    std::int32_t maxMana = 100;
    std::int32_t controlLimit = 30;
    std::int32_t talismanNumber = 18;
    string portraitTexture;
    string healthyTexture;
    string injuredTexture;
    string quickbattleProfile;
    bool cameo = false;
    // Adds up to 100, which the class reader also demands of the four numbers that replace it.
    std::array<std::int32_t, 4> splits{45, 40, 10, 5};
};

class VLPhysWizardObjectData : public VLPhysMobileObjectData
{
public:
    explicit VLPhysWizardObjectData(const string& name);
    ~VLPhysWizardObjectData() override;

    std::int32_t maxMana() const { return wizard_.maxMana; }
    std::int32_t controlLimit() const { return wizard_.controlLimit; }
    std::int32_t talismanNumber() const { return wizard_.talismanNumber; }
    const string& portraitTexture() const { return wizard_.portraitTexture; }
    const string& healthyTexture() const { return wizard_.healthyTexture; }
    const string& injuredTexture() const { return wizard_.injuredTexture; }
    // An empty name means there is none, so no separate flag is stored.
    bool hasQuickbattleProfile() const { return !wizard_.quickbattleProfile.empty(); }
    const string& quickbattleProfile() const { return wizard_.quickbattleProfile; }
    bool isCameo() const { return wizard_.cameo; }
    std::int32_t firstConfigurationSplit() const { return wizard_.splits[0]; }
    std::int32_t secondConfigurationSplit() const { return wizard_.splits[1]; }
    std::int32_t thirdConfigurationSplit() const { return wizard_.splits[2]; }
    std::int32_t fourthConfigurationSplit() const { return wizard_.splits[3]; }

    VLPhysWizardPart& wizardPart() { return wizard_; }

private:
    VLPhysWizardPart wizard_;
};

class VLPhysImmobileObjectDataImpl
{
public:
    explicit VLPhysImmobileObjectDataImpl(const string& name) : variableRootName(name) {}
    virtual ~VLPhysImmobileObjectDataImpl() = default;

    string toplessModel;
    bool blocksArcs = false;
    bool usable = false;
    string replacementModelWhenUsed;
    // Kept beside the string and set once a "behaviour" line has been read, unlike the two models,
    // where an empty name means none.
    bool hasBehaviour = false;
    string behaviour;
    // Separate from the mobile clearance: here the line has one value, and the whole token must be
    // a number.
    float clearance = 0.5f;
    bool canRemotelyCastSpells = false;
    // Starts as the class's own name, so a block needs "variable_root_name" only to use a
    // different one.
    string variableRootName;
    bool noAutoVariableCreation = false;
    bool selectable = false;
};

class VLPhysImmobileObjectData : public VLPhysObjectData
{
public:
    explicit VLPhysImmobileObjectData(const string& name);
    ~VLPhysImmobileObjectData() override;

    bool hasToplessModel() const { return !pImmobile_->toplessModel.empty(); }
    const string& toplessModel() const { return pImmobile_->toplessModel; }
    bool blocksArcs() const { return pImmobile_->blocksArcs; }
    bool usable() const { return pImmobile_->usable; }
    bool hasReplacementModelWhenUsed() const { return !pImmobile_->replacementModelWhenUsed.empty(); }
    const string& replacementModelWhenUsed() const { return pImmobile_->replacementModelWhenUsed; }
    bool hasBehaviour() const { return pImmobile_->hasBehaviour; }
    const string& behaviour() const { return pImmobile_->behaviour; }
    float clearance() const { return pImmobile_->clearance; }
    bool canRemotelyCastSpells() const { return pImmobile_->canRemotelyCastSpells; }
    const string& variableRootName() const { return pImmobile_->variableRootName; }
    bool noAutoVariableCreation() const { return pImmobile_->noAutoVariableCreation; }
    bool isSelectable() const { return pImmobile_->selectable; }

    VLPhysImmobileObjectDataImpl& immobileImpl() { return *pImmobile_; }

private:
    std::unique_ptr<VLPhysImmobileObjectDataImpl> pImmobile_;
};
