// Fuzz harness of the AI profiles reader ("data/AIProfiles.dat").

#include "game/data/aiprofile.hpp"
#include "game/data/aiprofilestore.hpp"
#include "game/data/aistatedefinition.hpp"
#include "game/data/fuzz/datafilefuzz.hpp"

#include <ostream>

// Reads the input as a store of profiles, then prints the store and the states of each profile to
// the null stream, so that the entries read are visited and not merely built.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    const auto path = gdFuzzDataFile(pData, size);
    if (!path)
        return 0;
    const VLPhysAIProfileStore store(*path);
    std::ostream& out = gdFuzzNullStream();
    out << store << store.randomQuickbattleProfileName();
    // A profile may lack some kinds of state, so each pointer is tested before it is printed.
    for (const VLPhysAIProfile* pProfile : store.profiles())
        for (int kind = 0; kind < VLPhysAIProfile::N_STATES; ++kind)
            if (const VLPhysAIStateDefinition* pState = pProfile->state(static_cast<VLPhysAIProfile::ValidState>(kind)))
                out << *pState;
    return 0;
}
