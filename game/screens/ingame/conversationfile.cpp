// The conversation file: a line "conversation", a line "{", elements and a line "}". An element
// is a line "time" with its delay, usually a line "{", its entry lines and a line "}". Every
// token is lower-cased; numbers take their leading digits (0 without any).

#include "game/screens/ingame/conversationdescriptor.hpp"

#include "game/screens/ingame/conversationelement.hpp"

#include "game/logic/scenario/scenario.hpp"
#include "game/logic/scripting/actionregistry.hpp"

#include "game/data/stringidtable.hpp"
#include "base/progressreporter.hpp"
#include "maths/eulerangles.hpp"
#include "maths/point2d.hpp"
#include "simulation/action.hpp"
#include "simulation/modifymetavariableactuator.hpp"
#include "simulation/truecondition.hpp"
#include "system/datafile.hpp"
#include "system/metafile.hpp"
#include "system/pathname.hpp"
#include "utility/linetokeniser.hpp"
#include "utility/textutilities.hpp"
#include "utility/tokeniserparser.hpp"

#include <cmath>
#include <memory>
#include <string>

namespace
{
using Tokens = UtlLineTokeniser::Tokens;

constexpr double degreesToRadians = 3.141592653589793 / 180.0;

// The leading decimal number of the token ("4s" is 4), 0 without one or when it overflows.
double leadingNumber(const string& token)
{
    const double value = utlLeadingDecimal(token.view());
    return std::isfinite(value) ? value : 0.0;
}

// The parser made here parses nothing; it only carries the text to reportError, which gets the
// tokeniser as it stands, so callers report before they move to another line.
void report(UtlLineTokeniser& tokeniser, const std::string& text)
{
    UtlTokeniserParser parser;
    parser.errorStream() << text;
    parser.reportError(tokeniser);
}

// Without a current progress reporter the message is dropped, so a conversation file can be read
// when none is set up.
void inform(const std::string& text, int level)
{
    if (hasCurrentProgressReporter())
        currentProgressReporter().information(text.c_str(), level);
}

// Builds a fresh shot and puts it over the element's one, so a later camera line in the same
// element replaces an earlier one whole, options included. A line without a target still gives a
// present shot, with an empty target and the default distance, height and time.
void readCameraArguments(UtlLineTokeniser& tokeniser, VLGuiConversationElement& element, std::int32_t kind)
{
    const Tokens& tokens = tokeniser.tokens();
    const std::size_t n = tokens.size();
    VLGuiConversationCameraShot shot;
    shot.kind = kind;
    shot.present = true;
    if (n > 1 && tokens[1] == "transform")
    {
        // Eight tokens are the keyword, the word "transform" and six numbers. With fewer, the shot
        // stays present but has neither a transform nor a target.
        if (n < 8)
            report(tokeniser, "'transform' needs x, y, z, azimuth, elevation and roll");
        else
        {
            UtlTokeniserParser parser;
            double values[6] = {};
            // Values 0 to 2 are x, y and z, and 3 to 5 the angles in degrees. A number that does
            // not parse counts as 0 and the others are kept.
            for (std::size_t i = 0; i < 6; ++i)
                if (!parser.parseFloat(tokeniser, i + 2, values[i]))
                    values[i] = 0.0;
            shot.hasTransform = true;
            const MexEulerAngles angles(MexRadians(static_cast<float>(values[3] * degreesToRadians)),
                                        MexRadians(static_cast<float>(values[4] * degreesToRadians)),
                                        MexRadians(static_cast<float>(values[5] * degreesToRadians)));
            shot.transform = MexTransform3d(angles, MexPoint3d(static_cast<float>(values[0]),
                                                               static_cast<float>(values[1]),
                                                               static_cast<float>(values[2])));
        }
    }
    else if (n > 1)
        shot.target = tokens[1];
    // The options may stand in any order and may follow a transform, whose numbers match none of
    // the words. The bound guarantees a token after the word. In "look_at p2 distance 4s time 8" n
    // is 6: i = 2 sets the distance to 4 and i = 4 the time to 8. A last word "time" with nothing
    // behind it is ignored.
    for (std::size_t i = 2; i + 1 < n; ++i)
    {
        if (tokens[i] == "distance")
            shot.distance = static_cast<float>(leadingNumber(tokens[i + 1]));
        else if (tokens[i] == "time")
            shot.time = leadingNumber(tokens[i + 1]);
        else if (tokens[i] == "height_offset")
            shot.heightOffset = static_cast<float>(leadingNumber(tokens[i + 1]));
    }
    element.cameraShot() = shot;
}

void readSay(UtlLineTokeniser& tokeniser, VLGuiConversationElement& element)
{
    const Tokens& tokens = tokeniser.tokens();
    VLGuiConversationSpeech speech;
    speech.present = true;
    // Three tokens give speaker and sound; five add a race and a string id. Any other count, four
    // included, leaves speaker and sound empty though the line is still marked present.
    if (tokens.size() == 3 || tokens.size() == 5)
    {
        speech.speaker = tokens[1];
        speech.sound = tokens[2];
    }
    if (tokens.size() == 5)
    {
        speech.hasName = true;
        const VLLogScenario& scenario = VLLogScenario::instance();
        // The race is fetched only once it is known to exist. An unknown one is reported and the
        // string id is then not looked up, so both numbers stay 0.
        if (!scenario.raceIsKnown(tokens[3].view()))
            report(tokeniser, "'" + std::string(tokens[3].view()) + "' is not a known race");
        else
        {
            speech.race = scenario.raceByName(tokens[3].view());
            const VLPhysStringIdTable& strings = VLPhysStringIdTable::instance();
            if (strings.contains(tokens[4].view()))
                speech.nameStringId = strings.id(tokens[4].view());
            else
                report(tokeniser, "'" + std::string(tokens[4].view()) + "' is not a known string ID");
        }
    }
    element.speech() = speech;
}

void readAnimation(UtlLineTokeniser& tokeniser, VLGuiConversationElement& element)
{
    const Tokens& tokens = tokeniser.tokens();
    auto pAnimation = std::make_unique<VLGuiConversationAnimation>();
    // Only a line of exactly three tokens fills the record; any other length still adds one, which
    // names nothing.
    if (tokens.size() == 3)
    {
        pAnimation->target = tokens[1];
        pAnimation->actor = tokens[1] != "camera";
        pAnimation->name = tokens[2];
        // While skipping, the other animations are only marked done, but a cancel still has to be
        // carried out, so its element must be played even then.
        if (tokens[2] == "cancel_conversation_animation")
            element.setProcessOnEarlyTermination();
    }
    element.addAnimation(pAnimation.release());
}

// The record is filled only when both races and the word are known, so a bad line is never half
// applied: it is added with both races at 9, which names no race. The element is marked either
// way, because a change of disposition has to take effect even when the conversation is cut short.
void readDisposition(UtlLineTokeniser& tokeniser, VLGuiConversationElement& element)
{
    const Tokens& tokens = tokeniser.tokens();
    auto pChange = std::make_unique<VLGuiConversationDisposition>();
    const VLLogScenario& scenario = VLLogScenario::instance();
    if (tokens.size() == 4 && scenario.raceIsKnown(tokens[1].view()) && scenario.raceIsKnown(tokens[2].view()))
    {
        const string& word = tokens[3];
        bool known = true;
        Disposition disposition = Disposition::NEUTRAL;
        // "neutral" reaches the last test and keeps the initial value with known still true; any
        // other unlisted word clears known.
        if (word == "allies")
            disposition = Disposition::ALLY;
        else if (word == "enemies")
            disposition = Disposition::ENEMY;
        else if (word == "party_member")
            disposition = Disposition::PARTY_MEMBER;
        else if (word != "neutral")
            known = false;
        if (known)
        {
            pChange->raceA = scenario.raceByName(tokens[1].view());
            pChange->raceB = scenario.raceByName(tokens[2].view());
            pChange->disposition = disposition;
        }
    }
    element.addDisposition(pChange.release());
    element.setProcessOnEarlyTermination();
}

void readModifyVariable(UtlLineTokeniser& tokeniser, VLGuiConversationElement& element)
{
    // A null from parse adds no change, yet the element is still marked to play on early
    // termination.
    if (SimModifyMetaVariableActuator* pChange = SimModifyMetaVariableActuator::parse(tokeniser))
        element.addVariableChange(pChange);
    element.setProcessOnEarlyTermination();
}

// Unlike dispositions, casts and widescreen changes, a move does not mark the element for early
// termination, since moves are only marked done while skipping. An unknown mode leaves kind 0 with
// an empty target.
void readMoveActor(UtlLineTokeniser& tokeniser, VLGuiConversationElement& element)
{
    const Tokens& tokens = tokeniser.tokens();
    auto pMove = std::make_unique<VLGuiConversationMove>();
    if (tokens.size() >= 4)
    {
        pMove->actor = tokens[1];
        const string& mode = tokens[2];
        if (mode == "to" || mode == "face")
        {
            pMove->kind = mode == "to" ? 0 : 1;
            pMove->target = tokens[3];
            // The distance is taken only from a line of exactly six tokens: "move_actor p1 to p2
            // distance 3" gives 3, and the word before the number is not checked. Other lengths
            // keep the default of 5.
            if (tokens.size() == 6)
                pMove->distance = static_cast<float>(leadingNumber(tokens[5]));
        }
        else if (mode == "to_point" || mode == "face_point")
        {
            pMove->kind = mode == "to_point" ? 2 : 3;
            UtlTokeniserParser parser;
            MexPoint2d point;
            // The script gives only x and y, so z is set to 0. A coordinate that does not parse
            // leaves the point as it was constructed.
            if (parser.parse2dCoordinate(tokeniser, 3, point))
                pMove->point = MexPoint3d(point.x(), point.y(), 0.0f);
        }
    }
    element.addMove(pMove.release());
}

void readCastSpell(UtlLineTokeniser& tokeniser, VLGuiConversationElement& element)
{
    const Tokens& tokens = tokeniser.tokens();
    auto pCast = std::make_unique<VLGuiConversationCast>();
    // An unknown mode keeps the caster and the spell but sets neither a target nor a location.
    if (tokens.size() >= 5)
    {
        pCast->caster = tokens[1];
        pCast->spell = tokens[2];
        const string& mode = tokens[3];
        if (mode == "at_actor" || mode == "at_target")
            pCast->target = tokens[4];
        else if (mode == "at_location")
        {
            pCast->atLocation = true;
            double x = 0.0;
            double y = 0.0;
            // A coordinate that is not a whole number (or missing) stays 0.
            if (!utlStringToDouble(tokens[4].view(), &x))
                x = 0.0;
            if (tokens.size() < 6 || !utlStringToDouble(tokens[5].view(), &y))
                y = 0.0;
            pCast->point = MexPoint3d(static_cast<float>(x), static_cast<float>(y), 0.0f);
        }
    }
    element.addCast(pCast.release());
    element.setProcessOnEarlyTermination();
}

void readWidescreen(UtlLineTokeniser& tokeniser, VLGuiConversationElement& element)
{
    const Tokens& tokens = tokeniser.tokens();
    VLGuiConversationWidescreen change;
    change.present = true;
    if (tokens.size() >= 2)
    {
        const string& mode = tokens[1];
        change.mode = mode == "go_widescreen" ? 1 : mode == "go_normal" ? 2 : mode == "go_point" ? 3 : 0;
    }
    // "widescreen go_normal time 3" has four tokens and gives mode 2 with time 3; the third word
    // is not checked. Other lengths keep the default time of 5.
    if (tokens.size() == 4)
        change.time = leadingNumber(tokens[3]);
    element.widescreen() = change;
    element.setProcessOnEarlyTermination();
}

void readScriptedAction(UtlLineTokeniser& tokeniser, VLGuiConversationElement& element, VLGuiIngame* pIngame)
{
    // The condition is there because createAction takes one; when the action runs is decided by
    // the element, which keeps it disabled until it performs it.
    auto* pCondition = new SimTrueCondition(string("true"));
    SimAction* pAction = createAction(pCondition, tokeniser, pIngame);
    // Without an action the condition is deleted only if its user count is 0; otherwise something
    // still uses it and would be left with a dangling pointer.
    if (pAction)
        element.addAction(pAction);
    else if (pCondition->userCount() == 0)
        delete pCondition;
    element.setProcessOnEarlyTermination();
}

// One entry line of an element; other lines are passed over.
void readEntry(UtlLineTokeniser& tokeniser, VLGuiConversationElement& element, VLGuiIngame* pIngame)
{
    const string& keyword = tokeniser.tokens()[0];
    if (keyword == "scroll_camera")
        readCameraArguments(tokeniser, element, 3);
    else if (keyword == "look_at")
        readCameraArguments(tokeniser, element, 2);
    else if (keyword == "cut_to")
        readCameraArguments(tokeniser, element, 1);
    else if (keyword == "fade_cut_to")
        readCameraArguments(tokeniser, element, 0);
    else if (keyword == "say")
        readSay(tokeniser, element);
    else if (keyword == "animation")
        readAnimation(tokeniser, element);
    else if (keyword == "disposition")
        readDisposition(tokeniser, element);
    else if (keyword == "modify_variable")
        readModifyVariable(tokeniser, element);
    else if (keyword == "move_actor")
        readMoveActor(tokeniser, element);
    else if (keyword == "cast_spell")
        readCastSpell(tokeniser, element);
    else if (keyword == "widescreen")
        readWidescreen(tokeniser, element);
    else if (keyword == "process_on_early_termination")
        element.setProcessOnEarlyTermination();
    else if (isActionKeyword(keyword))
        readScriptedAction(tokeniser, element, pIngame);
}
} // namespace

// Entered with the tokeniser on the "time" line and, on success, left on the element's "}", which
// the caller steps over. Were it not stepped over, that brace would be taken for the end of the
// conversation.
bool VLGuiConversationDescriptorI::readElement(UtlLineTokeniser& tokeniser, VLGuiIngame* pIngame)
{
    auto pElement = std::make_unique<VLGuiConversationElement>();
    const Tokens& timeLine = tokeniser.tokens();
    // The delay has to be read before the first parseNextLine, as timeLine refers to the
    // tokeniser's own tokens.
    if (timeLine.size() == 2)
        pElement->setTimeOffset(leadingNumber(timeLine[1]));
    bool closed = false;
    // The first pass still sees the "time" line and the next one usually the "{". Neither is among
    // the words readEntry compares, so an element without an opening brace is read the same way.
    while (!tokeniser.finished())
    {
        if (tokeniser.tokens()[0] == "}")
        {
            closed = true;
            break;
        }
        readEntry(tokeniser, *pElement, pIngame);
        // A block reader that ran out of input leaves nothing to advance to.
        if (tokeniser.finished())
            break;
        tokeniser.parseNextLine();
    }
    // An element cut off by the end of the input is kept too, with the entries read so far; only
    // the false result tells the caller.
    elements_.push_back(pElement.release());
    return closed;
}

bool VLGuiConversationDescriptorI::readConversationFile(const SysPathName& path, VLGuiIngame* pIngame)
{
    const std::string pathText(path.pathname().view());
    inform("Conversation file " + pathText, 6);
    // With a meta file in use, the file is not looked for on its own and finding it is left to
    // sysOpenDataFile.
    if (!SysMetaFile::useMetaFile() && !path.existsAsFile())
        return false;
    const std::unique_ptr<std::istream> pStream = sysOpenDataFile(path);
    UtlLineTokeniser tokeniser(*pStream, path, UtlLineTokeniser::CONVERT_TO_LOWER_CASE);
    bool started = false;
    bool result = false;
    bool ended = false;
    while (!tokeniser.finished() && !ended)
    {
        const string& first = tokeniser.tokens()[0];
        const std::string line = std::to_string(tokeniser.lineNumber());
        if (first == "conversation")
        {
        }
        else if (first == "{")
        {
            started = true;
            inform("conversation data start detected " + line + "\n", 6);
        }
        else if (first == "}")
        {
            inform("conversation data end detected " + line + "\n", 5);
            // A closing brace succeeds only after an opening one. It is the sole place where
            // result can become true, so an unknown first word or a break out of the loop fails
            // the read.
            result = started;
            ended = true;
        }
        else if (first == "time")
        {
            inform("conversation element start detected " + line + "\n", 6);
            // Elements read before the failure stay in elements_.
            if (!readElement(tokeniser, pIngame))
                break;
            // The line number is asked for again because readElement has moved the tokeniser on
            // since line was set.
            inform("conversation element end detected " + std::to_string(tokeniser.lineNumber()) + "\n", 5);
        }
        else
            ended = true;
        if (!ended)
            tokeniser.parseNextLine();
    }
    // Reaching the end of the input before the closing "}" fails the read.
    inform("Conversation file " + pathText, 5);
    return result;
}
