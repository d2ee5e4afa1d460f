#pragma once
// VLPhysPersistence: the saved-game side of the physical actors. It registers the two concrete
// actor classes with the persistence registry, holds the level that read actors are placed in,
// collects the actors while a saved game is read and finishes them afterwards (class data,
// topless models, base models, race textures and upgrades), once everything they need exists.

#include <cstddef>
#include <iosfwd>
#include <memory>

class LevelInGame;
class VLPhysActor;
class VLPhysImmobileActorImpl;
class VLPhysMobileActor;
class VLPhysPersistenceImpl;

class VLPhysPersistence
{
public:
    static VLPhysPersistence& instance();

    VLPhysPersistence(const VLPhysPersistence&) = delete;
    VLPhysPersistence& operator=(const VLPhysPersistence&) = delete;

    // The level of the battle being set up or loaded; not owned.
    void setLevel(LevelInGame* pLevel);
    LevelInGame* level() const;

    // The readers of the actor classes call these for every object read.
    void registerMobileActor(VLPhysMobileActor* pActor);
    void registerActor(VLPhysActor* pActor);
    void registerImmobileImpl(VLPhysImmobileActorImpl* pImpl);

    // After the logic world was read, in the order of reading: the mobile actors' class data,
    // the immobile actors' set-up, then every actor's look.
    void fixUp();
    // Before a saved game is read.
    void clear();
    // Where each list stands; registrations after the marks are dropped (a read that failed and
    // freed what it made).
    struct Marks
    {
        std::size_t mobileActors, actors, immobileImpls;
    };
    Marks marks() const;
    void dropSince(const Marks& marks);

    friend std::ostream& operator<<(std::ostream& out, const VLPhysPersistence& persistence);

private:
    VLPhysPersistence();
    ~VLPhysPersistence();

    std::unique_ptr<VLPhysPersistenceImpl> pImpl_;
};
