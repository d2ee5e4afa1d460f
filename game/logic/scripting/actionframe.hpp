#pragma once
// What the logic's scenario actions share: the reading of an action's block line by line, the
// numbers of its attribute lines, the actor that a block names, the report of a new action and
// the printing of race codes.
//
// A block is the keyword line, a "{" line (the "{" may also end the keyword line), attribute
// lines and a line whose first word is "}". Every word arrives in lower case. A block that meets
// the end of the file stops there with a warning naming the file and line; the action is made
// from what was read.

#include "containers/string.hpp"
#include "utility/linetokeniser.hpp"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

class VLLogActor;
class W4dObserver;
class W4dSubject;

namespace vlscript
{
using Tokens = UtlLineTokeniser::Tokens;

// From the current (keyword) line to the "}" line, on which the tokeniser is left: every line
// but the keyword's own and "{" lines goes to onLine, which may move the tokeniser on (it must
// leave it on the last line it used). With an empty keyword the keyword line goes to onLine too.
void readBlock(UtlLineTokeniser& tokeniser, std::string_view keyword,
               const std::function<void(const Tokens& tokens)>& onLine);

// The word's leading number as the C library's atof reads it in the "C" locale; 0.0 without one.
double leadingReal(const string& word);
// The same of the word at the index; 0.0 when the line is shorter.
double realAt(const Tokens& tokens, std::size_t index);
// The value of a line of exactly two words, else 0.0.
double candidateValue(const Tokens& tokens);
// The word at the index, or the empty text.
string wordAt(const Tokens& tokens, std::size_t index);

// Reads the nested block of an actor reference from its attribute line and gives the first actor
// of the named class in the named race; null when the reference does not resolve or no such actor
// exists. The tokeniser is left on the nested block's "}".
VLLogActor* readReferencedActor(UtlLineTokeniser& tokeniser);
// The same, telling whether the reference resolved; the actor found, or null, goes to pActor.
bool readReferencedActor(UtlLineTokeniser& tokeniser, VLLogActor*& pActor);

// The first actor of the class in the race's list; null when none.
VLLogActor* firstActorOfClass(const string& className, std::int32_t race);

// Holds one actor, watched through the observer while held.
class HeldActor
{
public:
    explicit HeldActor(W4dObserver* pObserver) : pObserver_(pObserver) {}
    ~HeldActor();
    HeldActor(const HeldActor&) = delete;
    HeldActor& operator=(const HeldActor&) = delete;

    // Lets go of the one held and watches the new one (null holds none).
    void hold(VLLogActor* pActor);
    VLLogActor* get() const { return pActor_; }
    // The answer of the observer's notification: the held actor going away (event 0) is dropped,
    // and the observer detaches.
    bool notified(const W4dSubject* pSubject, std::int32_t event);
    // Where a load sets the pointer; the observer re-attaches after it.
    VLLogActor* const* location() const { return &pActor_; }
    VLLogActor*& pointer() { return pActor_; }

private:
    W4dObserver* pObserver_;
    VLLogActor* pActor_ = nullptr;
};

// No session, or this computer is its host: a client asks the host for what it makes, so the
// actions that make actors and objects perform only where the world is owned.
bool ownsWorld();

// Hands the text to the information report.
void reportAction(const std::string& text);
// The race code of a number: NO_RACE, RACE_1 to RACE_8, N_RACES.
void printRace(std::ostream& out, std::int32_t race);
// Whether the number names a race slot (0 to 8).
bool isRaceSlot(std::int32_t race);
} // namespace vlscript
