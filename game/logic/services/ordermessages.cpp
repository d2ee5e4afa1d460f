/*
 * Turns the order records into bytes and back. The wire carries no field names, so each write and
 * its read must handle the same fields in the same order and widths; changing one alone shifts all
 * that follows. A read runs on after a failure, so a record is usable only if the reader's ok is
 * still true at the end.
 */
#include "game/logic/services/ordermessages.hpp"

namespace
{
// A byte that holds 0 or 1; anything else fails the reader.
bool readFlagByte(VLLogMessageReader& in)
{
    const std::uint8_t value = in.u8();
    // A 2, for instance, fails the reader and also returns false, so a caller that branches on the
    // result skips the optional fields.
    if (value > 1)
        in.fail();
    return value == 1;
}

void writeCommandId(VLLogMessageWriter& out, const VLLogCommandId& id)
{
    out.u16(id.actorId());
    out.u16(id.sequence());
}

VLLogCommandId readCommandId(VLLogMessageReader& in)
{
    // Read in its own statement because C++ leaves the order of constructor arguments open: two
    // reads inside one call could swap the halves.
    const std::uint16_t actorId = in.u16();
    return VLLogCommandId(actorId, in.u16());
}
} // namespace

void VLLogPickUpMessage::write(VLLogMessageWriter& out) const
{
    out.u16(actorId);
    out.point(point);
    writeCommandId(out, commandId);
    out.u32(mode);
}

void VLLogPickUpMessage::read(VLLogMessageReader& in)
{
    actorId = in.u16();
    point = in.point();
    commandId = readCommandId(in);
    mode = in.u32();
}

void VLLogAttackMessage::write(VLLogMessageWriter& out) const
{
    out.u16(actorId);
    out.u16(targetId);
    writeCommandId(out, commandId);
    out.u32(mode);
}

void VLLogAttackMessage::read(VLLogMessageReader& in)
{
    actorId = in.u16();
    targetId = in.u16();
    commandId = readCommandId(in);
    mode = in.u32();
}

void VLLogMoveToMessage::write(VLLogMessageWriter& out) const
{
    out.u16(actorId);
    out.point(destination);
    out.f32(tolerance);
    writeCommandId(out, commandId);
    out.u32(mode);
    out.u8(ontoPlaceOfPower ? 1 : 0);
}

void VLLogMoveToMessage::read(VLLogMessageReader& in)
{
    actorId = in.u16();
    destination = in.point();
    tolerance = in.f32();
    commandId = readCommandId(in);
    mode = in.u32();
    ontoPlaceOfPower = readFlagByte(in);
}

void VLLogFollowMessage::write(VLLogMessageWriter& out) const
{
    out.u16(actorId);
    out.u16(targetId);
    writeCommandId(out, commandId);
    out.u32(mode);
    out.u32(flag ? 1 : 0);
}

void VLLogFollowMessage::read(VLLogMessageReader& in)
{
    actorId = in.u16();
    targetId = in.u16();
    commandId = readCommandId(in);
    mode = in.u32();
    // Only bit 0 counts: 3 reads as true and 2 as false, and neither fails the reader, unlike the
    // flag bytes.
    flag = (in.u32() & 1) != 0;
}

void VLLogOrderEndedMessage::write(VLLogMessageWriter& out) const
{
    writeCommandId(out, commandId);
    out.u8(hasFinalPosition ? 1 : 0);
    if (hasFinalPosition)
    {
        out.point(position);
        out.f32(heading);
    }
}

void VLLogOrderEndedMessage::read(VLLogMessageReader& in)
{
    commandId = readCommandId(in);
    hasFinalPosition = readFlagByte(in);
    // Without a final position, position and heading keep what the record held before, so a reused
    // record would still show its old ones.
    if (hasFinalPosition)
    {
        position = in.point();
        heading = in.f32();
    }
}

void VLLogMoveAndTurnMessage::write(VLLogMessageWriter& out) const
{
    out.u16(actorId);
    out.point(position);
    // The wire order differs from the declaration: the first flag comes last, after the face
    // point. From offset 5, 2 + 6 + 4 + 4 + 6 + 4 bytes put the command id at 31.
    out.u32(secondFlag);
    out.u32(thirdFlag);
    out.point(facePoint);
    out.u32(firstFlag);
    writeCommandId(out, commandId);
    out.u32(mode);
}

void VLLogMoveAndTurnMessage::read(VLLogMessageReader& in)
{
    actorId = in.u16();
    position = in.point();
    secondFlag = in.u32();
    thirdFlag = in.u32();
    facePoint = in.point();
    firstFlag = in.u32();
    commandId = readCommandId(in);
    mode = in.u32();
}

void VLLogCounterattackMessage::write(VLLogMessageWriter& out) const
{
    out.u16(actorId);
    out.u16(attackerId);
    // The value goes ahead of the command id, which therefore starts at offset 13, not at 9 as in
    // an attack.
    out.u32(value);
    writeCommandId(out, commandId);
    out.u32(mode);
}

void VLLogCounterattackMessage::read(VLLogMessageReader& in)
{
    actorId = in.u16();
    attackerId = in.u16();
    value = in.u32();
    commandId = readCommandId(in);
    mode = in.u32();
}

void VLLogEatCorpseMessage::write(VLLogMessageWriter& out) const
{
    out.u16(actorId);
    out.u16(corpseId);
    writeCommandId(out, commandId);
    out.u32(mode);
}

void VLLogEatCorpseMessage::read(VLLogMessageReader& in)
{
    actorId = in.u16();
    corpseId = in.u16();
    commandId = readCommandId(in);
    mode = in.u32();
}
