/*
 * Reads the lines of script action blocks, turns their words into numbers, finds the actor a block
 * names and watches an actor while it is held. readBlock drives the tokeniser and hands attribute
 * lines to a callback; the small word helpers take such lines apart. A missing word or number
 * yields a default, 0.0 or an empty text, while an actor that cannot be found comes back as null.
 */
#include "game/logic/scripting/actionframe.hpp"
#include "network/network.hpp"

#include "game/logic/actors/actor.hpp"
#include "game/logic/scenario/helpers.hpp"
#include "game/logic/scenario/scenarioimpl.hpp"
#include "game/logic/scripting/scriptwarning.hpp"

#include "game/data/race.hpp"
#include "navigation/impl/numbers.hpp"
#include "utility/textutilities.hpp"

#include <ostream>

namespace vlscript
{
void readBlock(UtlLineTokeniser& tokeniser, std::string_view keyword,
               const std::function<void(const Tokens& tokens)>& onLine)
{
    const Tokens& tokens = tokeniser.tokens();
    for (;;)
    {
        if (tokeniser.finished())
        {
            vlLogScriptWarning(tokeniser, "the block of '" + std::string(keyword) +
                                              "' reaches the end of the file without its '}'");
            return;
        }
        if (!tokens.empty())
        {
            if (tokens[0] == "}")
                return;
            if (tokens[0] != "{" && (keyword.empty() || tokens[0].view() != keyword))
            {
                // A nested block must be consumed by the callback up to its own '}', because the
                // loop then moves past that line; left unread, the inner '}' would end the outer
                // block.
                onLine(tokens);
                // Going round again brings up the end-of-file warning instead of reading on.
                if (tokeniser.finished())
                    continue;
            }
        }
        tokeniser.parseNextLine();
    }
}

double leadingReal(const string& word)
{
    return navLeadingReal(word.view());
}

double realAt(const Tokens& tokens, std::size_t index)
{
    return index < tokens.size() ? leadingReal(tokens[index]) : 0.0;
}

double candidateValue(const Tokens& tokens)
{
    return tokens.size() == 2 ? leadingReal(tokens[1]) : 0.0;
}

string wordAt(const Tokens& tokens, std::size_t index)
{
    return index < tokens.size() ? tokens[index] : string();
}

VLLogActor* readReferencedActor(UtlLineTokeniser& tokeniser)
{
    VLLogActor* pActor = nullptr;
    readReferencedActor(tokeniser, pActor);
    return pActor;
}

bool readReferencedActor(UtlLineTokeniser& tokeniser, VLLogActor*& pActor)
{
    pActor = nullptr;
    string className;
    std::int32_t race = 0;
    if (!readActorReference(className, race, tokeniser))
        return false;
    pActor = firstActorOfClass(className, race);
    return true;
}

VLLogActor* firstActorOfClass(const string& className, std::int32_t race)
{
    const VLLogScenarioImpl& scenario = VLLogScenarioImpl::instance();
    std::uint32_t id = 0;
    // The range is checked first, so a race outside 0 to 8 does not reach the lookup.
    if (!isRaceSlot(race) || !scenario.findActorIdByName(className.view(), race, id))
        return nullptr;
    return &scenario.actor(id);
}

HeldActor::~HeldActor()
{
    hold(nullptr);
}

void HeldActor::hold(VLLogActor* pActor)
{
    // Holding the same actor again must not attach a second time, as one detach is made per actor
    // held.
    if (pActor == pActor_)
        return;
    if (pActor_)
        pActor_->detach(pObserver_);
    pActor_ = pActor;
    if (pActor_)
        pActor_->attach(pObserver_);
}

bool HeldActor::notified(const W4dSubject* pSubject, std::int32_t event)
{
    // The last test covers a null subject while nothing is held, which would otherwise match.
    if (event != 0 || pSubject != static_cast<const W4dSubject*>(pActor_) || !pActor_)
        return true;
    // The pointer is cleared without a detach because the false returned ends the watch.
    pActor_ = nullptr;
    return false;
}

void reportAction(const std::string& text)
{
    utlReportInformation(text.c_str());
}

void printRace(std::ostream& out, std::int32_t race)
{
    out << static_cast<VLPhysRace>(race);
}

bool ownsWorld()
{
    const NetNetwork& network = NetNetwork::instance();
    return !network.isSessionOpen() || network.isHost();
}

bool isRaceSlot(std::int32_t race)
{
    return race >= 0 && race <= 8;
}
} // namespace vlscript
