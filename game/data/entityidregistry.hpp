#pragma once
// VLPhysEntityIdRegistry: numbers the named entities of the game by name, in one band per kind,
// as their external ids. The scene graph draws entities in the order of these ids, so entities
// of one name are drawn together and the bands order the kinds. These are not the world ids by
// which the logic names actors.

#include <iosfwd>
#include <memory>

class LevelInGame;
class VLPhysActor;
class VLPhysEntityIdTable;
class W4dEntity;

class VLPhysEntityIdRegistry
{
public:
    static VLPhysEntityIdRegistry& instance();

    VLPhysEntityIdRegistry(const VLPhysEntityIdRegistry&) = delete;
    VLPhysEntityIdRegistry& operator=(const VLPhysEntityIdRegistry&) = delete;

    void assignGuiId(W4dEntity& entity);
    // From the artifact, wizard or creature band by the class's actor type; an actor of another
    // type or without class data is not numbered.
    void assignActorId(const VLPhysActor& actor);
    void assignProjectileId(W4dEntity& entity);
    void assignScenarioObjectId(W4dEntity& entity);
    // Numbers the level's tiles row by row from a fresh level table (ids from 1000 again).
    void buildLevelTable(const LevelInGame& level);

    // Null until a level was numbered.
    VLPhysEntityIdTable* levelTable() const { return pLevel_.get(); }
    VLPhysEntityIdTable& guiTable() const { return *pGui_; }
    VLPhysEntityIdTable& artifactTable() const { return *pArtifacts_; }
    VLPhysEntityIdTable& wizardTable() const { return *pWizards_; }
    VLPhysEntityIdTable& creatureTable() const { return *pCreatures_; }
    VLPhysEntityIdTable& projectileTable() const { return *pProjectiles_; }
    VLPhysEntityIdTable& scenarioObjectTable() const { return *pScenarioObjects_; }

    friend std::ostream& operator<<(std::ostream& out, const VLPhysEntityIdRegistry& registry);

private:
    VLPhysEntityIdRegistry();
    ~VLPhysEntityIdRegistry();

    // Absent until the first level is numbered.
    std::unique_ptr<VLPhysEntityIdTable> pLevel_;
    std::unique_ptr<VLPhysEntityIdTable> pGui_;
    std::unique_ptr<VLPhysEntityIdTable> pArtifacts_;
    std::unique_ptr<VLPhysEntityIdTable> pWizards_;
    std::unique_ptr<VLPhysEntityIdTable> pCreatures_;
    std::unique_ptr<VLPhysEntityIdTable> pProjectiles_;
    std::unique_ptr<VLPhysEntityIdTable> pScenarioObjects_;
};
