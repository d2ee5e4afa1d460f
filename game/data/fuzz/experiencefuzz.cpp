// Fuzz harness of the experience and difficulty readers ("data/experience.dat",
// "data/DifficultyModifiers.dat"): the same input is read as both.

#include "game/data/difficultymodifiers.hpp"
#include "game/data/experiencedata.hpp"
#include "game/data/fuzz/datafilefuzz.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    const auto path = gdFuzzDataFile(pData, size);
    if (!path)
        return 0;
    VLPhysExperienceDataImpl experience(*path);
    experience.reload();
    const VLPhysDifficultyModifiers modifiers(*path);
    double sum = experience.epsRequiredForChief() + modifiers.maxMana()[1][DIFFICULTY_WIZARD];
    for (const auto& row : modifiers.heal())
        for (double factor : row)
            sum += factor;
    return sum == 0.5 ? 0 : 0;
}
