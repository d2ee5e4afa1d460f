/*
 * Keeps a sequence's name, version and tasks in a separately allocated implementation, and saves,
 * loads and prints them. The wrapper writes just a pointer to that implementation, whose own
 * perWrite and perRead handle the fields and must keep the same order. After the PerConstructor
 * form the pointer is null until perRead or addTask fills it, and the accessors have an answer for
 * that state.
 */
#include "base/tasks/progresstasksequence.hpp"

#include "base/debugprint.hpp"
#include "base/tasks/impl/progresstasksequenceimpl.hpp"
#include "base/tasks/lineprefixstream.hpp"

#include <ios>
#include <ostream>

namespace
{
// A sequence has a few dozen steps; more is damage.
constexpr std::uint32_t MAX_TASKS = 65536;
} // namespace

BaseProgressTaskSequenceImpl::BaseProgressTaskSequenceImpl(std::string_view name, unsigned int version)
    : name_(name), version_(version)
{
    tasks_.setPendingReserve(4);
}

BaseProgressTaskSequenceImpl::BaseProgressTaskSequenceImpl(PerConstructor) : BaseProgressTaskSequenceImpl("", 0)
{
}

void perWrite(PerOstream& out, const BaseProgressTaskSequenceImpl& impl)
{
    out << impl.name_ << impl.version_;
    perWriteCount(out, static_cast<std::uint32_t>(impl.tasks_.size()));
    // An unset entry goes out as a null pointer, so the number of items still matches the count
    // before them.
    for (const CtlCountedPtr<BaseProgressTask>& pTask : impl.tasks_)
        out << static_cast<const BaseProgressTask*>(pTask.isSet() ? &*pTask : nullptr);
}

void perRead(PerIstream& in, BaseProgressTaskSequenceImpl& impl)
{
    in >> impl.name_ >> impl.version_;
    const std::uint32_t count = Persistence::instance().readCount(in, 5, MAX_TASKS, "task count");
    impl.tasks_.clear();
    impl.tasks_.setPendingReserve(count);
    // A failed stream ends the loop early. Null tasks are dropped and later ones move down: of
    // three items with a null second, the third becomes task 1.
    for (std::uint32_t i = 0; i < count && !in.failed(); ++i)
    {
        BaseProgressTask* pTask = nullptr;
        perReadOwnedPointer(in, pTask);
        if (pTask)
            impl.tasks_.push_back(CtlCountedPtr<BaseProgressTask>(pTask));
    }
}

std::ostream& operator<<(std::ostream& o, const BaseProgressTaskSequenceImpl& impl)
{
    baseWriteDebugStart(o, "BaseProgressTaskSequenceImpl", &impl);
    baseWriteDebugEnd(o, "BaseProgressTaskSequenceImpl", &impl);
    return o;
}

BaseProgressTaskSequence::BaseProgressTaskSequence(std::string_view name, unsigned int version)
    : pImpl_(new BaseProgressTaskSequenceImpl(name, version))
{
}

BaseProgressTaskSequence::BaseProgressTaskSequence(PerConstructor) : pImpl_(nullptr)
{
}

BaseProgressTaskSequence::~BaseProgressTaskSequence()
{
    delete pImpl_;
}

const string& BaseProgressTaskSequence::name() const
{
    // Gives the returned reference something to refer to when there is no implementation.
    static const string none;
    return pImpl_ ? pImpl_->name_ : none;
}

unsigned int BaseProgressTaskSequence::version() const
{
    return pImpl_ ? pImpl_->version_ : 0;
}

void BaseProgressTaskSequence::addTask(BaseProgressTask* pTask)
{
    if (!pImpl_)
        pImpl_ = new BaseProgressTaskSequenceImpl("", 0);
    pImpl_->tasks_.push_back(CtlCountedPtr<BaseProgressTask>(pTask));
}

std::size_t BaseProgressTaskSequence::taskCount() const
{
    return pImpl_ ? pImpl_->tasks_.size() : 0;
}

BaseProgressTask* BaseProgressTaskSequence::task(std::size_t index) const
{
    // taskCount() is 0 without an implementation, so the index test also keeps a null pImpl_ from
    // being dereferenced.
    if (index >= taskCount() || !pImpl_->tasks_[index].isSet())
        return nullptr;
    return &*pImpl_->tasks_[index];
}

void perWrite(PerOstream& out, const BaseProgressTaskSequence& sequence)
{
    out << static_cast<const BaseProgressTaskSequenceImpl*>(sequence.pImpl_);
}

void perRead(PerIstream& in, BaseProgressTaskSequence& sequence)
{
    delete sequence.pImpl_;
    // Cleared before the read, so a read that sets nothing leaves null and not the deleted
    // address.
    sequence.pImpl_ = nullptr;
    perReadOwnedPointer(in, sequence.pImpl_);
}

std::ostream& operator<<(std::ostream& o, const BaseProgressTaskSequence& sequence)
{
    // Hex is for the version alone: 0x1c prints as "v1c", and the caller's number format is then
    // restored.
    const std::ios_base::fmtflags flags = o.flags();
    o << sequence.name() << " v" << std::hex << sequence.version() << '\n';
    o.flags(flags);
    BaseLinePrefixStream lines(o, "    ");
    for (std::size_t i = 0; i < sequence.taskCount(); ++i)
        if (const BaseProgressTask* pTask = sequence.task(i))
            lines << *pTask;
    lines.flush();
    return o;
}
