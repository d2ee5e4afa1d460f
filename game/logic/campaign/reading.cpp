/*
 * Helpers for the campaign readers: two hand a tokeniser's line to a throwaway parser for checking
 * or error reporting, and one takes a saved variable pointer back as a reference.
 */
#include "game/logic/campaign/impl/reading.hpp"

#include "simulation/metavariable.hpp"
#include "utility/linetokeniser.hpp"
#include "utility/tokeniserparser.hpp"

bool vlLogCheckNamedHeader(const UtlLineTokeniser& tokeniser)
{
    UtlTokeniserParser parser;
    return parser.checkItemCount(tokeniser, 2, 2);
}

void vlLogReportBlockError(const UtlLineTokeniser& tokeniser, std::string_view text)
{
    UtlTokeniserParser parser;
    parser.errorStream() << text;
    parser.reportError(tokeniser);
}

SimMetaVariable* vlLogReadVariableReference(PerIstream& in)
{
    // Peeked before the read consumes it: the pointer alone would not show whether an object came
    // along with it.
    const int tag = in.peekByte();
    SimMetaVariable* pVariable = nullptr;
    perReadCountedPointer(in, pVariable);
    if (tag == 3 || tag == 4)
    {
        delete pVariable;
        pVariable = nullptr;
        if (!in.failed())
            in.fail("a campaign map variable comes with an object of its own");
    }
    if (!in.failed() && !pVariable)
        in.fail("a campaign map variable is missing");
    return in.failed() ? nullptr : pVariable;
}
