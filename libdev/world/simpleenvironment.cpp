/*
 * Reads a scene's light, ambient colour, background and fog from a text file and keeps the light
 * and fog settings at run time. readSimpleEnvironment collects the whole block in local variables
 * first and touches the scene's colours only after the block has been accepted. It then makes a
 * W4dSimpleEnvironment, which holds its settings in a private State, and hands it to the scene and
 * to the caller. From then on fog changes wait in State until applyFog copies them into a viewport
 * state.
 */
#include "world/simpleenvironment.hpp"

#include "render/viewportstate.hpp"
#include "system/datafile.hpp"
#include "system/pathname.hpp"
#include "utility/linetokeniser.hpp"
#include "world/light.hpp"
#include "world/root.hpp"
#include "world/manager.hpp"
#include "world/scene.hpp"
#include "world/scenemanager.hpp"

#include <algorithm>
#include <charconv>
#include <strings.h>

struct W4dSimpleEnvironment::State
{
    W4dDirectionalLight* pLight = nullptr;
    bool fogOn = false;
    bool firstFlag = false;
    bool secondFlag = false;
    // Starts true so that the first applyFog writes the fog state even when fog is off and nobody
    // has set it.
    bool fogChanged = true;
    float fogStart = 0.0f;
    float fogEnd = 300.0f;
    float fogDensity = 0.01f;
    RenColour fogColour = RenColour(0.0f, 0.0f, 0.0f, 1.0f);
};

W4dSimpleEnvironment::W4dSimpleEnvironment(W4dDirectionalLight* pLight) : pState_(std::make_unique<State>())
{
    pState_->pLight = pLight;
}

W4dSimpleEnvironment::~W4dSimpleEnvironment()
{
    if (W4dSceneManager* pManager = W4dManager::instance().sceneManager())
        pManager->backgroundColour(RenColour(0.0f, 0.0f, 0.0f, 1.0f));
}

void W4dSimpleEnvironment::applyFog(RenViewportState* pState)
{
    State& s = *pState_;
    if (!s.fogChanged)
        return;
    s.fogChanged = false;
    // With fog off only the switch is written; the colour, range and density in the viewport state
    // stay as they were.
    pState->fog_ = s.fogOn;
    if (s.fogOn)
    {
        pState->fogColour_ = s.fogColour;
        pState->fogStart_ = s.fogStart;
        pState->fogEnd_ = s.fogEnd;
        pState->fogDensity_ = s.fogDensity;
    }
}

void W4dSimpleEnvironment::lightOn()
{
    // The light may be null, and enable is called only on a real change from off to on; lightOff
    // mirrors this.
    if (pState_->pLight && !isLightOn())
        pState_->pLight->enable();
}

void W4dSimpleEnvironment::lightOff()
{
    if (pState_->pLight && isLightOn())
        pState_->pLight->disable();
}

bool W4dSimpleEnvironment::isLightOn() const
{
    return pState_->pLight && pState_->pLight->isEnabled();
}

bool W4dSimpleEnvironment::fogOn() const
{
    return pState_->fogOn;
}

void W4dSimpleEnvironment::fogOn(bool on)
{
    // Setting the value it already has raises no change, so the next applyFog still has nothing to
    // do.
    if (on != pState_->fogOn)
        pState_->fogChanged = true;
    pState_->fogOn = on;
}

bool W4dSimpleEnvironment::firstFlag() const
{
    return pState_->firstFlag;
}

void W4dSimpleEnvironment::firstFlag(bool on)
{
    pState_->firstFlag = on;
}

float W4dSimpleEnvironment::scalarQuery() const
{
    return 0.5f;
}

void W4dSimpleEnvironment::secondFlag(bool on)
{
    pState_->secondFlag = on;
}

bool W4dSimpleEnvironment::secondFlag() const
{
    return pState_->secondFlag;
}

RenColour W4dSimpleEnvironment::colourQuery() const
{
    return RenColour::white();
}

float W4dSimpleEnvironment::fogEnd() const
{
    return pState_->fogEnd;
}

void W4dSimpleEnvironment::fogRange(float start, float end)
{
    pState_->fogStart = start;
    pState_->fogEnd = end;
}

void W4dSimpleEnvironment::fogColour(const RenColour& colour)
{
    pState_->fogColour = colour;
}

void W4dSimpleEnvironment::fogDensity(float density)
{
    pState_->fogDensity = density;
}

float W4dSimpleEnvironment::fogStart() const
{
    return pState_->fogStart;
}

float W4dSimpleEnvironment::fogDensity() const
{
    return pState_->fogDensity;
}

const RenColour& W4dSimpleEnvironment::fogColour() const
{
    return pState_->fogColour;
}

W4dDirectionalLight* W4dSimpleEnvironment::light() const
{
    return pState_->pLight;
}

// Reading

namespace
{
// The leading number of the text, 0 when there is none (as the C library reads it).
float number(const string& text)
{
    // from_chars leaves the value alone when it finds no number, so "abc" gives this 0, while
    // "12abc" gives 12.
    float value = 0.0f;
    const char* pBegin = text.c_str();
    // from_chars accepts a leading minus but no plus, so "+5" would read as 0 without this step.
    if (*pBegin == '+')
        ++pBegin;
    std::from_chars(pBegin, text.c_str() + text.length(), value);
    return value;
}

// Turns a file colour value of 0 to 255 into 0 to 1: "51" gives 0.2, "300" is held at 1 and "-5"
// at 0.
float component(const string& text)
{
    return std::clamp(number(text) / 255.0f, 0.0f, 1.0f);
}

// "(" r g b ")" from item i.
RenColour colourAt(const UtlLineTokeniser::Tokens& tokens, std::size_t i)
{
    // Item i is the opening bracket, so the tokens must reach at least i + 3; callers check the
    // item count first. "colour ( 255 0 51 )" has 6 items with i = 1, and "fog colour ( 255 0 51
    // )" has 7 with i = 2.
    return RenColour(component(tokens[i + 1]), component(tokens[i + 2]), component(tokens[i + 3]), 1.0f);
}

// Exact and case-sensitive, unlike the comparison used for the block's name.
bool is(const string& token, const char* keyword)
{
    return token.view() == keyword;
}
} // namespace

bool readSimpleEnvironment(std::string_view path, W4dSimpleEnvironment** ppEnvironment, W4dScene* pScene)
{
    const SysPathName name{string(path)};
    std::unique_ptr<std::istream> pStream = sysOpenDataFile(name);
    if (!pStream || pStream->fail())
        return false;
    UtlLineTokeniser parser(*pStream, name);
    for (const char* token : {"{", "}", "(", ")"})
        parser.addSpecialToken(token);
    // The first line was split as the tokeniser was made: split it again with the brackets.
    parser.repeatCurrentLine();

    W4dDirectionalLight* pLight = nullptr;
    bool haveLightColour = false, haveAmbient = false, haveBackground = false, fog = false;
    RenColour lightColour(0, 0, 0, 1), ambient(0, 0, 0, 1), background(0, 0, 0, 1), fogColour(1, 0, 1, 1);
    float fogStart = 0.0f, fogEnd = 200.0f, fogDensity = 1.0f;
    bool ok = true;

    // A reference to the parser's current line: each parseNextLine changes what it shows, so sizes
    // and items must be read again after every advance.
    const UtlLineTokeniser::Tokens& tokens = parser.tokens();
    parser.parseNextLine();
    // Skips everything before the line that holds only the block's name, in upper or lower case.
    while (!parser.finished() && !(tokens.size() == 1 && strcasecmp(tokens[0].c_str(), "w4dsimpleenvironment") == 0))
        parser.parseNextLine();
    if (!parser.finished())
        parser.parseNextLine();
    // The opening brace must stand alone on the line after the name; reaching the end of the input
    // first is also a failure.
    if (parser.finished() || !(tokens.size() == 1 && is(tokens[0], "{")))
        ok = false;
    else
        parser.parseNextLine();

    // Ends at a lone closing brace, at the end of the input or at the first line that is not
    // understood. A known key with the wrong number of items matches no branch and falls to the
    // last else, which fails the whole read.
    while (ok && !parser.finished())
    {
        const string& key = tokens[0];
        const std::size_t n = tokens.size();
        if (is(key, "}") && n == 1)
            break;
        if (is(key, "light") && n == 6)
        {
            // The first light line wins; later ones are accepted but make no second light, which
            // would otherwise be left without an owner here.
            if (!pLight)
                pLight = new W4dDirectionalLight(
                    pScene->pRoot(), MexVec3(number(tokens[2]), number(tokens[3]), number(tokens[4])));
        }
        else if (is(key, "colour") && n == 6)
        {
            lightColour = colourAt(tokens, 1);
            haveLightColour = true;
        }
        else if (is(key, "ambient") && n == 6)
        {
            ambient = colourAt(tokens, 1);
            haveAmbient = true;
        }
        else if (is(key, "background_colour") && n == 6)
        {
            background = colourAt(tokens, 1);
            haveBackground = true;
        }
        else if (is(key, "fog"))
        {
            const std::string_view word = n > 1 ? tokens[1].view() : std::string_view();
            // Only the first two letters count, in either case. The length test comes first
            // because a string view need not end in a zero. A fog line with another unknown word,
            // or with none, is accepted without effect.
            if (word.size() >= 2 && strncasecmp(word.data(), "on", 2) == 0)
                fog = true;
            else if (word == "range")
            {
                // A recognised fog setting with the wrong item count fails the read, and the
                // values are then not touched.
                ok = n == 4;
                if (ok)
                {
                    fogStart = number(tokens[2]);
                    fogEnd = number(tokens[3]);
                }
            }
            else if (word == "colour" || word == "color")
            {
                ok = n == 7;
                if (ok)
                    fogColour = colourAt(tokens, 2);
            }
            else if (word == "density")
            {
                ok = n == 3;
                if (ok)
                    fogDensity = std::clamp(number(tokens[2]), 0.0f, 1.0f);
            }
        }
        else
            ok = false;
        if (ok)
            parser.parseNextLine();
    }

    // Up to here only the light has been made and the scene's colours are unchanged, so deleting
    // the light undoes everything. Deleting null is harmless when no light line came.
    if (!ok || !pLight)
    {
        delete pLight;
        return false;
    }
    if (haveAmbient)
        pScene->ambientColour(ambient);
    if (haveLightColour)
        pLight->colour(lightColour);
    pLight->scope(W4dLight::GLOBAL);
    auto* pEnvironment = new W4dSimpleEnvironment(pLight);
    *ppEnvironment = pEnvironment;
    // Without a line that turns fog on, any range, colour or density read is dropped and the
    // environment keeps the defaults of State, such as an end of 300 instead of the 200 used here.
    if (fog)
    {
        pEnvironment->fogOn(true);
        pEnvironment->fogRange(fogStart, fogEnd);
        pEnvironment->fogColour(fogColour);
        pEnvironment->fogDensity(fogDensity);
    }
    pScene->environment(pEnvironment);
    // Without a background line the fog colour fills the background, so that distant fogged
    // objects blend into it; with neither, it stays black.
    if (!haveBackground && fog)
        background = fogColour;
    // Set after the environment is handed over: should that call destroy an earlier environment,
    // its destructor turns the background black and would undo a colour set before it.
    if (W4dSceneManager* pManager = W4dManager::instance().sceneManager())
        pManager->backgroundColour(background);
    return true;
}
