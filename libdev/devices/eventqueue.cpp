/*
 * Filters, folds and queues input events, and puts the recorder between the queue and its readers.
 * While recording, pop() and length() write down each answer; during playback they return the
 * recorded answers and leave the live queue alone. Since isEmpty() also goes through length(), an
 * added or dropped call to any of them changes the sequence a recording holds.
 */
#include "devices/eventqueue.hpp"

#include "devices/irecorder.hpp"

#include <cstring>
#include <ostream>

DevEventQueue& DevEventQueue::instance()
{
    static DevEventQueue queue;
    return queue;
}

DevEventQueue::DevEventQueue()
{
    // Filling bytes with 1 sets each one-byte entry to 1, so all codes start enabled for both
    // presses and releases.
    std::memset(pressTable_, 1, sizeof pressTable_);
    std::memset(releaseTable_, 1, sizeof releaseTable_);
}

void DevEventQueue::push(const DevButtonEvent& event)
{
    // Codes without a table entry (only an outside joystick message can make them) are refused.
    const std::int32_t code = event.scanCode();
    if (!inTable(code))
        return;
    const std::uint8_t* table = event.action() == DevButtonEvent::RELEASE ? releaseTable_ : pressTable_;
    if (!table[code])
        return;
    // Only the newest event is tried for folding, which keeps the order: a press, a release and
    // another press stay three entries.
    if (!events_.empty() && events_.back().merge(event))
        return;
    events_.push_back(event);
}

DevButtonEvent DevEventQueue::pop()
{
    if (DevIRecorder::playingBack())
        return DevIRecorder::instance().playbackButtonEvent();
    DevButtonEvent result;
    if (!events_.empty())
    {
        DevButtonEvent& front = events_.front();
        // An entry with a repeat count above 1 stays at the front and gives up one event per call,
        // so a folded entry is still delivered one by one.
        if (front.repeatCount() <= 1)
        {
            // Copied before pop_front(), which destroys the element that front refers to.
            result = front;
            events_.pop_front();
        }
        else
            result = front.takeOne();
    }
    if (DevIRecorder::recording())
        DevIRecorder::instance().recordButtonEvent(result);
    return result;
}

std::uint32_t DevEventQueue::length() const
{
    if (DevIRecorder::playingBack())
        return DevIRecorder::instance().playbackEventQueueLength();
    const auto length = static_cast<std::uint32_t>(events_.size());
    if (DevIRecorder::recording())
        DevIRecorder::instance().recordEventQueueLength(length);
    return length;
}

void DevEventQueue::clear()
{
    events_.clear();
}

void DevEventQueue::enableCode(std::int32_t code)
{
    // The tables cover codes 0 to 322; others, such as 323 for no key, are ignored.
    if (inTable(code))
        pressTable_[code] = releaseTable_[code] = 1;
}

void DevEventQueue::disableCode(std::int32_t code)
{
    if (inTable(code))
        pressTable_[code] = releaseTable_[code] = 0;
}

void DevEventQueue::enableCode(std::int32_t code, DevButtonEvent::Action action)
{
    if (inTable(code))
        (action == DevButtonEvent::RELEASE ? releaseTable_ : pressTable_)[code] = 1;
}

void DevEventQueue::disableCode(std::int32_t code, DevButtonEvent::Action action)
{
    if (inTable(code))
        (action == DevButtonEvent::RELEASE ? releaseTable_ : pressTable_)[code] = 0;
}

void DevEventQueue::printContents(std::ostream& out) const
{
    out << "Event queue:" << std::endl;
    // Reads the list directly instead of asking length(), so printing adds no queue length to a
    // recording.
    for (const DevButtonEvent& event : events_)
        out << "\t" << event << std::endl;
    out << std::endl << "Filter tables:\t(press)\t\t(release)\n";
    for (int code = 0; code < tableSize; ++code)
        out << code << "\t\t\t\t   " << int(pressTable_[code]) << "\t\t   " << int(releaseTable_[code]) << "\n";
}

std::ostream& operator<<(std::ostream& out, const DevEventQueue& queue)
{
    out << "DevEventQueue start" << std::endl;
    queue.printContents(out);
    return out << "DevEventQueue end" << std::endl;
}
