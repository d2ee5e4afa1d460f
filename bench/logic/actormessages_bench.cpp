// The actor creation and actor state messages: each type written into a buffer and read back into
// its record, against a memcpy of the same bytes (what a raw struct copy would cost). Items per
// second count messages; the classes are the demo data's.
#include "game/logic/services/actorstatemessages.hpp"
#include "game/logic/services/creationmessages.hpp"

#include "system/metafile.hpp"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace
{
using T = VLLogMessageType;

// Runs its setup once per process, on the first call; later calls find the static already
// initialised and return. Both benchmarks call it, so either can run alone under a filter.
void useDemoData()
{
    static const bool ready = [] {
        namespace fs = std::filesystem;
        // A fixed folder name, so a later run meets the files an earlier one left. Hence
        // overwrite_existing below: without it the copy would throw on the first file already
        // there.
        const fs::path root = fs::temp_directory_path() / "vl2-actormessages-bench";
        fs::create_directories(root / "config");
        setenv("VELMORA2_CONFIG_DIR", (root / "config").c_str(), 1);
        fs::copy(fs::path(VL2_SOURCE_DIR) / "demo" / "data", root / "data",
                 fs::copy_options::recursive | fs::copy_options::overwrite_existing);
        // Changes the whole process's working directory, so relative paths resolve in the copy
        // from here on. It comes after the copy, which lets a relative VL2_SOURCE_DIR still
        // resolve from the starting directory.
        fs::current_path(root);
        SysMetaFile::setUseMetaFile(false);
        return true;
    }();
    (void)ready;
}

// One record serves all four creation types; the fields not set here keep the record's defaults.
VLLogActorCreationRecord creation()
{
    VLLogActorCreationRecord record;
    record.id = 301;
    record.className = "goblin";
    record.race = 2;
    record.transform = MexTransform3d(MexPoint3d(10.0f, 20.0f, 0.0f));
    record.hitPoints = record.maxHitPoints = 30;
    return record;
}

// Writes the type's message and reads it back.
VLLogMessageWriter writeType(VLLogMessageBuffer& buffer, T type)
{
    // The cases must group the types as readType does, since a message has to be read into the
    // record kind it was written from. Of the 22 types in everyType, 11 have a case here and the
    // other 11, such as HIT_POINTS and DIED, fall to the default as actor 301 with the value 8.
    switch (type)
    {
    case T::CREATE_WIZARD:
    case T::CREATE_MOBILE_ACTOR:
    case T::CREATE_IMMOBILE_ACTOR:
    case T::REQUEST_MOBILE_ACTOR:
        return vlLogWriteActorCreation(buffer, type, creation());
    case T::CREATE_FOOD:
    case T::CREATE_MANA_SPRITE:
        return vlLogWriteObjectPlacement(buffer, type, {MexTransform3d(), 44, "bread", 1, 0});
    case T::WIZARD_SPELLS:
        return vlLogWriteWizardSpells(buffer, {301, VLLogSpellMap().set(1).set(3)});
    case T::ACTOR_DAMAGED:
        return vlLogWriteActorDamage(buffer, {301, 302, 12, false, 2});
    case T::REVIVED:
        return vlLogWriteRevived(buffer, {301, MexPoint3d(5, 6, 0), 1});
    case T::SET_ON_FIRE:
    case T::BURN_EFFECT:
        return vlLogWriteBurn(buffer, type, {301, 2.5, 1.0, 20, MexPoint3d(5, 6, 0), 3, "flames"});
    default:
        return vlLogWriteActorValue(buffer, type, {301, 8});
    }
}

// Each case builds a fresh record, so constructing and destroying it is part of encodeDecode's
// timed work. The result is the reader's own verdict; the fields are not compared with what was
// written.
bool readType(const VLLogMessageWriter& message, T type)
{
    VLLogMessageReader in(message.data(), message.length());
    switch (type)
    {
    case T::CREATE_WIZARD:
    case T::CREATE_MOBILE_ACTOR:
    case T::CREATE_IMMOBILE_ACTOR:
    case T::REQUEST_MOBILE_ACTOR: {
        VLLogActorCreationRecord record;
        return vlLogReadActorCreation(in, type, record);
    }
    case T::CREATE_FOOD:
    case T::CREATE_MANA_SPRITE: {
        VLLogObjectPlacementRecord record;
        return vlLogReadObjectPlacement(in, type, record);
    }
    case T::WIZARD_SPELLS: {
        VLLogWizardSpellsRecord record;
        return vlLogReadWizardSpells(in, record);
    }
    case T::ACTOR_DAMAGED: {
        VLLogActorDamageRecord record;
        return vlLogReadActorDamage(in, record);
    }
    case T::REVIVED: {
        VLLogRevivedRecord record;
        return vlLogReadRevived(in, record);
    }
    case T::SET_ON_FIRE:
    case T::BURN_EFFECT: {
        VLLogBurnRecord record;
        return vlLogReadBurn(in, type, record);
    }
    default: {
        VLLogActorValueRecord record;
        return vlLogReadActorValue(in, type, record);
    }
    }
}

void encodeDecode(benchmark::State& state)
{
    useDemoData();
    // The argument is the enum value that everyType registered as an int.
    const auto type = static_cast<T>(state.range(0));
    // Declared outside the loop, so every iteration writes into the same buffer.
    VLLogMessageBuffer buffer;
    for (auto _ : state)
    {
        const VLLogMessageWriter out = writeType(buffer, type);
        const bool ok = readType(out, type);
        benchmark::DoNotOptimize(ok);
        if (!ok)
            state.SkipWithError("the message did not read back");
    }
    state.SetItemsProcessed(state.iterations());
    // Writes the message once more, after the timed loop, only to get its length for the label.
    state.SetLabel(std::to_string(writeType(buffer, type).length()) + " bytes");
}

// The same bytes copied out and back in.
void memcpyOfTheBytes(benchmark::State& state)
{
    useDemoData();
    const auto type = static_cast<T>(state.range(0));
    VLLogMessageBuffer buffer;
    // Encoded once before timing, so the loop measures copying alone.
    const VLLogMessageWriter message = writeType(buffer, type);
    // Both vectors get their full size here, which keeps allocation out of the loop.
    std::vector<std::uint8_t> out(message.length());
    std::vector<std::uint8_t> back(message.length());
    for (auto _ : state)
    {
        std::memcpy(out.data(), message.data(), out.size());
        // A compiler barrier between the two copies, so that they count as a separate write and
        // read.
        benchmark::ClobberMemory();
        std::memcpy(back.data(), out.data(), back.size());
        benchmark::DoNotOptimize(back.data());
    }
    // One iteration is one message out and back, the same unit as encodeDecode, so the two rates
    // compare directly.
    state.SetItemsProcessed(state.iterations());
}

// Registers one run per type. A type added here without its own case in writeType and readType is
// measured as an actor value message.
void everyType(benchmark::internal::Benchmark* pBenchmark)
{
    for (const T type : {T::CREATE_WIZARD, T::CREATE_MOBILE_ACTOR, T::CREATE_IMMOBILE_ACTOR, T::REQUEST_MOBILE_ACTOR,
                         T::CREATE_FOOD, T::CREATE_MANA_SPRITE, T::WIZARD_SPELLS, T::ACTOR_DAMAGED, T::HIT_POINTS,
                         T::MANA, T::REQUEST_CHANGE_RACE, T::CHANGE_RACE, T::UPGRADED, T::REVIVED, T::SET_ON_FIRE,
                         T::BURN_EFFECT, T::TRANSFORMATION, T::DAMAGED_FORM, T::ACTIVITY_STARTED, T::ACTIVITY_ENDED,
                         T::BURIED, T::DIED})
        pBenchmark->Arg(static_cast<int>(type));
}
} // namespace

// Both benchmarks take the same list, so each encodeDecode run has a memcpy run with the same
// argument to set against it.
BENCHMARK(encodeDecode)->Apply(everyType);
BENCHMARK(memcpyOfTheBytes)->Apply(everyType);

BENCHMARK_MAIN();
