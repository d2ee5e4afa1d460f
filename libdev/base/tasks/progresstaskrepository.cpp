/*
 * Keeps task sequences by name and saves, loads and prints them. The public class forwards to a
 * heap-allocated implementation that it owns; loading replaces that object whole, and the methods
 * allow for its being null. The map's keys are not written by themselves: reading takes each key
 * from the sequence.
 */
#include "base/tasks/progresstaskrepository.hpp"

#include "base/debugprint.hpp"
#include "base/tasks/impl/progresstaskrepositoryimpl.hpp"

#include <ostream>

namespace
{
// The number that opens every repository in the file; reading does not look at it.
constexpr std::uint32_t REPOSITORY_MARK = 257;
constexpr std::uint32_t MAX_SEQUENCES = 65536;
} // namespace

// Unset entries are written as null pointers, so that the number of pointers matches the count
// before them.
void perWrite(PerOstream& out, const BaseProgressTaskRepositoryImpl& impl)
{
    perWriteCount(out, static_cast<std::uint32_t>(impl.sequences_.size()));
    for (const auto& [name, pSequence] : impl.sequences_)
        out << static_cast<const BaseProgressTaskSequence*>(pSequence.isSet() ? &*pSequence : nullptr);
}

void perRead(PerIstream& in, BaseProgressTaskRepositoryImpl& impl)
{
    impl.sequences_.clear();
    const std::uint32_t count = Persistence::instance().readCount(in, 5, MAX_SEQUENCES, "sequence count");
    for (std::uint32_t i = 0; i < count && !in.failed(); ++i)
    {
        BaseProgressTaskSequence* pSequence = nullptr;
        perReadOwnedPointer(in, pSequence);
        // A null stands for an unset entry and is dropped, so the map may end up smaller than
        // count.
        if (!pSequence)
            continue;
        CtlCountedPtr<BaseProgressTaskSequence> counted(pSequence);
        // A name met again keeps its first sequence; the later one goes with its counted pointer.
        impl.sequences_.try_emplace(string(pSequence->name()), counted);
    }
}

std::ostream& operator<<(std::ostream& o, const BaseProgressTaskRepositoryImpl& impl)
{
    baseWriteDebugStart(o, "BaseProgressTaskRepositoryImpl", &impl);
    baseWriteDebugEnd(o, "BaseProgressTaskRepositoryImpl", &impl);
    return o;
}

BaseProgressTaskRepository::BaseProgressTaskRepository() : pImpl_(new BaseProgressTaskRepositoryImpl)
{
}

BaseProgressTaskRepository::~BaseProgressTaskRepository()
{
    delete pImpl_;
}

// True only for the exact version, whereas sequence() ignores its version argument: with version 2
// stored, asking for 3 gives false here and the version 2 object there.
bool BaseProgressTaskRepository::hasSequence(std::string_view name, unsigned int version) const
{
    if (!pImpl_)
        return false;
    const auto it = pImpl_->sequences_.find(name);
    return it != pImpl_->sequences_.end() && it->second.isSet() && it->second->version() == version;
}

BaseProgressTaskSequence* BaseProgressTaskRepository::sequence(std::string_view name, unsigned int) const
{
    if (!pImpl_)
        return nullptr;
    const auto it = pImpl_->sequences_.find(name);
    return it != pImpl_->sequences_.end() && it->second.isSet() ? &*it->second : nullptr;
}

// Replaces a sequence of the same name, unlike perRead, which keeps the first. pSequence must not
// be null, as its name is read.
void BaseProgressTaskRepository::addSequence(BaseProgressTaskSequence* pSequence)
{
    if (!pImpl_)
        pImpl_ = new BaseProgressTaskRepositoryImpl;
    CtlCountedPtr<BaseProgressTaskSequence> counted(pSequence);
    pImpl_->sequences_.erase(pSequence->name().view());
    pImpl_->sequences_.emplace(string(pSequence->name()), counted);
}

std::size_t BaseProgressTaskRepository::sequenceCount() const
{
    return pImpl_ ? pImpl_->sequences_.size() : 0;
}

void perWrite(PerOstream& out, const BaseProgressTaskRepository& repository)
{
    perWriteCount(out, REPOSITORY_MARK);
    out << static_cast<const BaseProgressTaskRepositoryImpl*>(repository.pImpl_);
}

void perRead(PerIstream& in, BaseProgressTaskRepository& repository)
{
    std::uint32_t mark = 0;
    // Read only to move past the mark to the implementation's pointer.
    perReadRaw(in, mark);
    delete repository.pImpl_;
    // Nulled before the read, so that a failed one cannot leave a pointer to the deleted object
    // for the destructor.
    repository.pImpl_ = nullptr;
    perReadOwnedPointer(in, repository.pImpl_);
}

std::ostream& operator<<(std::ostream& o, const BaseProgressTaskRepository& repository)
{
    if (repository.pImpl_)
        for (const auto& [name, pSequence] : repository.pImpl_->sequences_)
            if (pSequence.isSet())
                o << *pSequence << '\n';
    return o;
}
