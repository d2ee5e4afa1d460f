#pragma once
// VLLogActorMaker: where the game logic makes what stands in the world, and on which computer.
// Each call looks at the network afresh: with no session open the actor is made here (local);
// the session's host makes it at a free point near the wanted one; a client only asks the host,
// which makes the actor and announces it to everyone. Entities are put on the ground of the
// level (or of a walkable object on it), under the level's domain at their position.
//
// A class name that the game data lack makes nothing and sends nothing, in every mode: the call
// reports a RECOVERABLE user error naming the class and answers no actor.
//
// No state; every operation is static and the maker is never needed as an object. Main thread only.

#include "game/logic/actors/actor.hpp"

#include <cstdint>
#include <iosfwd>
#include <string_view>

class MexPoint2d;
class MexPoint3d;
class MexTransform3d;
class VLLogCampaignArtifact;
class VLLogCharacterData;
class VLLogCorpse;
class VLLogEnchantedItem;
class VLLogFoodObject;
class VLLogIngredientObject;
class VLLogPlaceOfPower;
class VLLogImmobileActor;
class VLLogManaSprite;
class VLLogMobileActor;
class VLLogProcess;
class VLLogTalismanObject;
class VLLogWizard;
class VLPhysActor;
class W4dEntity;

class VLLogActorMaker
{
public:

    // Wizards of a character. True when the wizard was made here (out = the wizard); false when a
    // client asked the host (type 1, hit points and mana at the character's maxima) or nothing
    // was made (out = none). The host places a wizard where it is asked to.
    static bool createWizard(VLLogProcess* pProcess, std::string_view className, const MexTransform3d& transform,
                             VLLogCharacterData* pCharacter, VLLogWizard** ppWizard);
    // The physical actor and the wizard on the entity, added to the scenario; in a session it is
    // announced (type 0), and where this computer drives its race its spells follow (type 36).
    static VLLogWizard* newWizard(VLLogProcess* pProcess, W4dEntity* pEntity, VLLogCharacterData* pCharacter);
    // As a peer's announcement or request gives it (world id 0: a new one, announced), with the hit
    // points and mana; the camera moves to it where this computer drives its race, and it is
    // placed for the start. None for an unknown class, a world id of 4,900 or more or in use, or
    // a transform that is not finite.
    static VLLogWizard* createWizardFromNetwork(std::uint32_t worldId, VLPhysRace race, std::string_view className,
                                                const MexTransform3d& transform, VLLogCharacterData* pCharacter,
                                                std::int32_t hitPoints, std::int32_t mana);

    // Mobile actors. True when the actor was made here (out = the actor); false when a request
    // went to the host or nothing was made (out = none).
    static bool createMobileActor(VLLogProcess* pProcess, std::string_view className, const MexTransform3d& transform,
                                  std::int32_t maxHitPoints, VLLogActor::ActorType actorType,
                                  VLLogMobileActor** ppActor);
    // The physical and the logic actor on the entity, added to the scenario with the maximum hit
    // points, announced in a session.
    static VLLogMobileActor* newMobileActor(VLLogProcess* pProcess, W4dEntity* pEntity, std::int32_t maxHitPoints,
                                            VLLogActor::ActorType actorType);
    // As a peer's announcement or request gives it (world id 0: a new one, and announced). None
    // for an unknown class, a world id of 4,900 or more or in use, or a transform that is not
    // finite.
    static VLLogMobileActor* createMobileActorFromNetwork(std::uint32_t worldId, VLPhysRace race,
                                                          std::string_view className, const MexTransform3d& transform,
                                                          std::int32_t hitPoints, std::int32_t maxHitPoints,
                                                          VLLogActor::ActorType actorType);
    // A new creature on the dead creature's physical actor (taken over), with its class's
    // maximum hit points times the fraction, truncated; the race's wizard becomes its master.
    static VLLogMobileActor* createRaisedCreature(VLLogProcess* pProcess, VLPhysActor* pPhysicalActor,
                                                  VLLogActor::ActorType actorType, float healthFraction);

    // Immobile actors, as the mobile ones; made from a peer's message the entity keeps the height
    // the message gives.
    static bool createImmobileActor(VLLogProcess* pProcess, std::string_view className,
                                    const MexTransform3d& transform, std::int32_t maxHitPoints,
                                    VLLogActor::ActorType actorType, VLLogImmobileActor** ppActor);
    static VLLogImmobileActor* newImmobileActor(VLLogProcess* pProcess, W4dEntity* pEntity, std::int32_t maxHitPoints,
                                                VLLogActor::ActorType actorType);
    static VLLogImmobileActor* createImmobileActorFromNetwork(std::uint32_t worldId, VLPhysRace race,
                                                              std::string_view className,
                                                              const MexTransform3d& transform, std::int32_t hitPoints,
                                                              std::int32_t maxHitPoints,
                                                              VLLogActor::ActorType actorType);
    // A place of power on an entity of the model made on the ground at the transform.
    static VLLogPlaceOfPower* createPlaceOfPower(std::string_view model, const MexTransform3d& transform);
    // The dead actor's corpse on its physical actor and entity.
    static VLLogCorpse* createCorpse(VLPhysActor* pPhysicalActor, VLLogActor::ActorType actorType);

    // Collectable objects of the hand-held object data, placed in the world; on a session's host
    // announced (food 8, enchanted items 9, artifacts 10). None, and a RECOVERABLE error, for a
    // name the data lack.
    static VLLogFoodObject* createFood(std::string_view name, const MexTransform3d& transform);
    static VLLogEnchantedItem* createEnchantedItem(std::string_view name, const MexTransform3d& transform);
    static VLLogCampaignArtifact* createCampaignArtifact(std::string_view name, const MexTransform3d& transform);
    // Copies of a host's objects under its world id, announced to nobody; none also for an id of
    // 0, past the limit or in use, or a transform that is not finite.
    static VLLogFoodObject* createFoodWithId(std::uint32_t worldId, std::string_view name,
                                             const MexTransform3d& transform);
    static VLLogEnchantedItem* createEnchantedItemWithId(std::uint32_t worldId, std::string_view name,
                                                         const MexTransform3d& transform);
    static VLLogCampaignArtifact* createCampaignArtifactWithId(std::uint32_t worldId, std::string_view name,
                                                               const MexTransform3d& transform);
    // A mana sprite with its two flags (no score, quiet pick-up), announced by a host (11); none
    // when the data have no mana sprite type.
    static VLLogManaSprite* createManaSprite(const MexTransform3d& transform, bool noScore, bool quiet);
    static VLLogManaSprite* createManaSpriteWithId(std::uint32_t worldId, const MexTransform3d& transform,
                                                   bool noScore, bool quiet);
    // An ingredient of the ingredient data, announced by a host (12), and its copy; none, and a
    // RECOVERABLE error, for a name the data lack.
    static VLLogIngredientObject* createIngredient(std::string_view name, const MexTransform3d& transform);
    static VLLogIngredientObject* createIngredientWithId(std::uint32_t worldId, std::string_view name,
                                                         const MexTransform3d& transform);
    // A talisman of the hand-held object data; never announced, so it lies on the host alone.
    static VLLogTalismanObject* createTalisman(std::string_view name, const MexTransform3d& transform);

    // Entities, owned by the level's domain at their position. An empty name makes an entity
    // without a model; a name the model repository lacks makes one too, and reports it.
    static W4dEntity* makeEntity(std::string_view name, const MexTransform3d& transform, bool keepHeight,
                                 bool alignToGround);
    static W4dEntity* makeEntityOnGround(std::string_view name, const MexTransform3d& transform);
    static W4dEntity* makeEntityAtGivenHeight(std::string_view name, const MexTransform3d& transform);
    // Tilted so that its up axis is the ground's normal; the given rotation is not used.
    static W4dEntity* makeEntityOnGroundAligned(std::string_view name, const MexTransform3d& transform);
    // Without a model, on the ground with the given rotation.
    static W4dEntity* makeEmptyEntity(const MexTransform3d& transform);

    // A free place near the wanted point for something of the class (its clearance, height and
    // attributes), with the ground's height; false, the point untouched, when there is none or
    // the class is unknown.
    static bool findFreePosition(std::string_view className, const MexPoint2d& wanted, MexPoint3d* pPoint);

    // "VLLogActorMaker <address> start", "VLLogActorMaker <address> end".
    friend std::ostream& operator<<(std::ostream& out, const VLLogActorMaker& maker);

private:
    // Reports a class the data lack; false for one.
    static bool isKnownClass(std::string_view className);
    // The entity on the ground of a mobile actor a peer's message asks for; none for a world id of
    // 4,900 or more or in use, a transform that is not finite or an unknown class.
    static W4dEntity* mobileEntityFromNetwork(std::uint32_t worldId, std::string_view className,
                                              const MexTransform3d& transform);
};
