// A peer's logic message: the broker takes it unbuffered, then again kept while buffering and
// dispatched when buffering stops; then a reader walks its payload field by field, each field's
// kind chosen by the byte before it. Nothing may read outside the message, and a reader that
// failed stays failed with zero values.

#include "game/logic/services/messagebroker.hpp"
#include "game/logic/services/tests/quietbroker.hpp"
#include "game/logic/services/messagecodec.hpp"

#include "maths/transform3d.hpp"
#include "system/metafile.hpp"
#include "testsupport/fuzzsupport.hpp"

#include <cstdint>
#include <vector>

namespace
{
using Broker = logictest::QuietBroker;

void walk(const std::vector<std::uint8_t>& message)
{
    VLLogMessageReader in(message.data(), message.size());
    while (in.ok() && in.remaining() > 0)
    {
        switch (in.u8() % 8)
        {
        case 0:
            in.u32();
            break;
        case 1:
            in.f32();
            break;
        case 2:
            in.f64();
            break;
        case 3:
            in.point();
            break;
        case 4:
            in.transform();
            break;
        case 5:
            in.text();
            break;
        case 6:
            in.race();
            break;
        default:
            in.className();
            break;
        }
    }
    if (!in.ok() && (in.u16() != 0 || in.ok()))
        __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    static const bool ready = [] {
        fuzzsupport::workDir();
        fuzzsupport::copyDemoFolder("data");
        SysMetaFile::setUseMetaFile(false);
        return true;
    }();
    (void)ready;
    if (size > 2048)
        return 0; // the network layer delivers nothing longer
    const std::vector<std::uint8_t> message(pData, pData + size); // exactly the message
    static Broker broker;
    const std::uint32_t dropped = broker.droppedCount();
    broker.messageReceived(1, message.data(), static_cast<std::uint32_t>(message.size()));
    broker.setBuffering(true);
    broker.messageReceived(2, message.data(), static_cast<std::uint32_t>(message.size()));
    if (broker.bufferedCount() != 1)
        __builtin_trap();
    broker.setBuffering(false);
    if (broker.bufferedCount() != 0 || broker.droppedCount() - dropped > 2)
        __builtin_trap();
    walk(message);
    return 0;
}
