// The persisted forms of the physical actors.
#include "game/data/actor.hpp"
#include "game/data/actorimpl.hpp"
#include "game/data/classdata.hpp"
#include "game/data/dataparser.hpp"
#include "game/data/immobileactor.hpp"
#include "game/data/immobileactorimpl.hpp"
#include "game/data/mobileactor.hpp"
#include "game/data/mobileactorimpl.hpp"
#include "game/data/physpersistence.hpp"
#include "maths/transform3d.hpp"
#include "persistence/persistence.hpp"
#include "terrain/levelingame.hpp"
#include "world/domain.hpp"
#include "world/entity.hpp"
#include "world/entityrepository.hpp"
#include "world/linkiterator.hpp"

#include <string>
#include <vector>

namespace
{
// A link record: the local transform's twelve floats, a change stamp and a form code.
constexpr std::uint32_t LINK_RECORD_BYTES = 56;
// Upper bounds handed to readCount() for the lengths and counts a file claims, before memory is
// reserved or a loop is run on them.
constexpr std::uint32_t MAX_NAME_LENGTH = 0xffff;
constexpr std::uint32_t MAX_LINKS = 0xffff;

// A stored upgrade index beyond the upgrade chain of the class the actor is rebuilt from is a
// damaged file. An actor of no known class keeps its index: nothing is replayed for it.
void checkUpgradeIndex(PerIstream& in, const VLPhysActor& actor, const VLPhysObjectData* pClass)
{
    if (in.failed() || !pClass)
        return;
    const std::uint32_t chain = actor.upgradeChainLength(pClass);
    // An index equal to the chain is still valid: with a chain of 2, an index of 2 passes and 3
    // fails the read.
    if (actor.upgradeIndex() > chain)
        in.fail("the actor of class \"" + std::string(pClass->name().c_str()) + "\" has the upgrade index " +
                std::to_string(actor.upgradeIndex()) + ", beyond the " + std::to_string(chain) +
                " upgrades of its class's chain");
}

// Saving and loading both take the links in this iterator's order. The records carry no link
// names, so that order alone pairs a record with its link.
std::vector<W4dEntity*> linksOf(const W4dEntity& entity)
{
    std::vector<W4dEntity*> links;
    for (W4dLinkIterator it(entity); !it.isFinished(); ++it)
        links.push_back(it.current());
    return links;
}
} // namespace

void perWrite(PerOstream& out, const VLPhysActorImpl& impl)
{
    Persistence& persistence = Persistence::instance();
    const W4dEntity& entity = *impl.pEntity;
    string name;
    entity.nameOut(&name);

    // perRead() must switch raw mode on and off at the same places and take the fields in the same
    // order: name, global transform and race raw, the two counters not raw, then the link part
    // raw.
    persistence.setRawMode(out, true);
    // The length stands in front of the name because no terminator is written.
    perWriteRaw(out, static_cast<std::uint32_t>(name.length()));
    persistence.writeRaw(out, name.c_str(), static_cast<std::uint32_t>(name.length()));
    entity.globalTransform().perWriteData(out);
    perWriteRaw(out, static_cast<std::int32_t>(impl.race));
    persistence.setRawMode(out, false);

    out << impl.upgradeLevel;
    out << impl.upgradeIndex;

    const std::vector<W4dEntity*> links = linksOf(entity);
    const bool composite = entity.isComposite();
    persistence.setRawMode(out, true);
    // This byte tells the reader whether a count and link records follow; for an entity that is
    // not composite, nothing does.
    perWriteRaw(out, static_cast<std::uint8_t>(composite ? 1 : 0));
    if (composite)
    {
        perWriteRaw(out, static_cast<std::uint32_t>(links.size()));
        for (const W4dEntity* pLink : links)
        {
            const MexTransform3d& local = pLink->localTransform();
            local.perWriteData(out);
            // The stamp's low word on the wire; transforms have no form code.
            perWriteRaw(out, static_cast<std::uint32_t>(local.stamp()));
            // Completes the record: twelve floats make 48 bytes, the stamp and this code 4 each,
            // together the 56 of LINK_RECORD_BYTES.
            perWriteRaw(out, std::uint32_t(0));
        }
    }
    persistence.setRawMode(out, false);
}

void perRead(PerIstream& in, VLPhysActorImpl& impl)
{
    Persistence& persistence = Persistence::instance();
    persistence.setRawMode(in, true);
    const std::uint32_t length = persistence.readCount(in, 1, MAX_NAME_LENGTH, "actor model name length");
    std::string name(length, '\0');
    persistence.readRaw(in, name.data(), length);
    MexTransform3d global;
    global.perReadData(in);
    std::int32_t race = 0;
    perReadRaw(in, race);
    persistence.setRawMode(in, false);
    in >> impl.upgradeLevel;
    in >> impl.upgradeIndex;
    // The number is checked before the cast, so that no value outside the enumeration gets into
    // the actor. Leaving here keeps pEntity null, which isComplete() reports.
    if (race < NO_RACE || race > RACE_8)
    {
        in.fail("a saved actor's race " + std::to_string(race) + " is not 0 to 8");
        return;
    }
    impl.race = static_cast<VLPhysRace>(race);
    if (in.failed())
        return;

    LevelInGame* pLevel = VLPhysPersistence::instance().level();
    // The domain is not stored but found from the global position, which is why the transform has
    // to be read before the entity can be made.
    W4dDomain* pDomain = pLevel ? pLevel->domainAt(global.position()) : nullptr;
    CtlCountedPtr<W4dEntity> model;
    W4dEntityRepository::instance().prototypeEntity(&model, string(name.c_str()));
    if (!pDomain || !model.isSet())
    {
        in.fail(pDomain ? "an actor's model \"" + name + "\" is not in the repository"
                        : std::string("an actor is read without a level to place it in"));
        return;
    }
    // The constructor takes a transform relative to the parent, while the file holds a global one.
    // The entity is therefore made with a default transform and then placed by its global one.
    impl.pEntity = new W4dEntity(*model, pDomain, MexTransform3d());
    impl.pEntity->globalTransform(global);

    persistence.setRawMode(in, true);
    std::uint8_t composite = 0;
    perReadRaw(in, composite);
    if (composite == 1)
    {
        // Every record stored is read; the links take them in order, as many as there are of both.
        const std::uint32_t n = persistence.readCount(in, LINK_RECORD_BYTES, MAX_LINKS, "actor link records");
        // With 5 records and 3 links, the last two records are read and dropped, so the stream
        // still stands at the right place for what follows. With 3 records and 5 links, the last
        // two links keep the model's own transforms.
        const std::vector<W4dEntity*> links = linksOf(*impl.pEntity);
        for (std::uint32_t i = 0; i < n && !in.failed(); ++i)
        {
            MexTransform3d local;
            local.perReadData(in);
            // A stored stamp could equal a live one: each link keeps the fresh stamp of its read.
            std::uint32_t stamp = 0;
            std::uint32_t form = 0;
            // Both values are read just to move past them; neither is used.
            perReadRaw(in, stamp);
            perReadRaw(in, form);
            if (i < links.size() && !in.failed())
                links[i]->localTransform(local);
        }
    }
    persistence.setRawMode(in, false);
}

void perWrite(PerOstream& out, const VLPhysActor& actor)
{
    out << static_cast<const VLPhysActorImpl*>(actor.pImpl_);
}

void perRead(PerIstream& in, VLPhysActor& actor)
{
    // The pointer is cleared before the read, so a read that gives nothing cannot leave it
    // pointing at the deleted object.
    delete actor.pImpl_;
    actor.pImpl_ = nullptr;
    perReadOwnedPointer(in, actor.pImpl_);
    // Registration happens even after a failed read, so whoever walks the registered actors has to
    // ask isComplete() first.
    VLPhysPersistence::instance().registerActor(&actor);
}

void perWrite(PerOstream& out, const VLPhysMobileActorImpl& impl)
{
    out << impl.pOwner;
    out << impl.className;
    out << impl.initialClassName;
}

void perRead(PerIstream& in, VLPhysMobileActorImpl& impl)
{
    // A link back to the actor that holds this body, not ownership: the actor deletes the body,
    // never the reverse.
    perReadLinkPointer(in, impl.pOwner);
    in >> impl.className;
    in >> impl.initialClassName;
    // The upgrades are applied again by the fix-up.
    impl.className = impl.initialClassName;
    // The cached class data is not saved and must not outlive the change of name above.
    impl.pClassData = nullptr;
}

void perWrite(PerOstream& out, const VLPhysMobileActor& actor)
{
    // The shared actor part goes first and the mobile body second; perRead() relies on this order.
    out << static_cast<const VLPhysActor&>(actor);
    out << static_cast<const VLPhysMobileActorImpl*>(actor.pMobileImpl_);
}

void perRead(PerIstream& in, VLPhysMobileActor& actor)
{
    in >> static_cast<VLPhysActor&>(actor);
    delete actor.pMobileImpl_;
    actor.pMobileImpl_ = nullptr;
    perReadOwnedPointer(in, actor.pMobileImpl_);
    // A body that names another owner would be written before that owner on the next save.
    if (!in.failed() && actor.pMobileImpl_ && actor.pMobileImpl_->pOwner != &actor)
        in.fail("a saved mobile physical actor's body names another owner");
    // isComplete() is virtual, and the lookup below dereferences pMobileImpl_ on its word. The
    // initial class is the one checked because the upgrades are replayed from there.
    if (actor.isComplete())
        checkUpgradeIndex(in, actor,
                          VLPhysDataParser::instance().mobileObjectData(
                              std::string_view(actor.pMobileImpl_->initialClassName.c_str())));
    VLPhysPersistence::instance().registerMobileActor(&actor);
}

void perWrite(PerOstream& out, const VLPhysImmobileActorImpl& impl)
{
    out << impl.pOwner;
}

void perRead(PerIstream& in, VLPhysImmobileActorImpl& impl)
{
    perReadLinkPointer(in, impl.pOwner);
    // Here the body registers itself, whereas for a mobile actor the actor is registered.
    VLPhysPersistence::instance().registerImmobileImpl(&impl);
}

void perWrite(PerOstream& out, const VLPhysImmobileActor& actor)
{
    out << static_cast<const VLPhysActor&>(actor);
    out << static_cast<const VLPhysImmobileActorImpl*>(actor.pImmobileImpl_);
}

void perRead(PerIstream& in, VLPhysImmobileActor& actor)
{
    in >> static_cast<VLPhysActor&>(actor);
    delete actor.pImmobileImpl_;
    actor.pImmobileImpl_ = nullptr;
    perReadOwnedPointer(in, actor.pImmobileImpl_);
    // The same owner rule as for the mobile actor: the body must point back to the actor that has
    // just read it.
    if (!in.failed() && actor.pImmobileImpl_ && actor.pImmobileImpl_->pOwner != &actor)
        in.fail("a saved immobile physical actor's body names another owner");
    if (actor.isComplete())
    {
        // An immobile actor saves no class name of its own, so the class is looked up by the name
        // of the entity rebuilt from the file. This needs the entity to exist, hence the test for
        // completeness.
        string name;
        actor.entity().nameOut(&name);
        checkUpgradeIndex(in, actor, VLPhysDataParser::instance().immobileObjectData(std::string_view(name.c_str())));
    }
}
