/*
 * Parses the keyboard translator file into named GuiTranslator objects and finds them by name. The
 * manager's constructor calls read, which takes one translator block after another and lets
 * readBinding consume the binding blocks inside it. Both work on the same tokeniser, and each step
 * leaves it on the first line not yet used. The tokeniser lowers the text, so keywords are
 * compared in lower case and a requested name is lowered before the lookup.
 */
#include "gui/translatormanager.hpp"

#include "base/debugprint.hpp"
#include "base/progressreporter.hpp"
#include "base/usererror.hpp"
#include "devices/key.hpp"
#include "devices/keyevent.hpp"
#include "gui/translator.hpp"
#include "system/datafile.hpp"
#include "utility/linetokeniser.hpp"
#include "utility/textutilities.hpp"

#include <charconv>
#include <map>
#include <ostream>

namespace
{
// A function-local static is built by the first call, so the name can be set even while other
// statics are still being initialised.
string& translatorFileName()
{
    static string name("keyboard.tra");
    return name;
}

// The line is a parameter because a cut-off block is reported at its first line, after the
// tokeniser has run on to the end.
void warn(const UtlLineTokeniser& tokeniser, int line, std::string_view text)
{
    BaseUserError& errors = BaseUserError::instance();
    errors.setErrorType(BaseUserError::WARNING);
    errors.stream() << tokeniser.fileName() << " line " << line << ": " << text << std::endl;
}

// Relies on the tokeniser's case conversion: "RELEASED" passed in as it stands would fall through
// to PRESS.
DevButtonEvent::Action positionOf(const string& word)
{
    if (word == "released")
        return DevButtonEvent::RELEASE;
    if (word == "doubleclicked")
        return DevButtonEvent::DOUBLE_CLICK;
    return DevButtonEvent::PRESS;
}

std::int32_t numberOf(const string& token)
{
    // from_chars leaves the value alone when it can read no number or the number does not fit, so
    // this 0 is then the result. For "12ab" it stops at the letters and gives 12.
    std::int32_t value = 0;
    std::from_chars(token.data(), token.data() + token.size(), value);
    return value;
}

// Reads one binding block from its label line; false when the file ends inside it.
bool readBinding(UtlLineTokeniser& tokeniser, GuiTranslator& translator)
{
    const int labelLine = tokeniser.lineNumber();
    tokeniser.parseNextLine(); // the label
    if (!tokeniser.finished())
        tokeniser.parseNextLine(); // "{"
    std::int32_t mainKey = 0;
    std::int32_t commandId = -1;
    DevButtonEvent::Action position = DevButtonEvent::PRESS;
    DevButtonEvent::Action previousPosition = DevButtonEvent::RELEASE;
    ctl_vector<std::int32_t> additionalKeys, notKeys, ignoreKeys;
    for (; !tokeniser.finished(); tokeniser.parseNextLine())
    {
        const UtlLineTokeniser::Tokens& tokens = tokeniser.tokens();
        const string& keyword = tokens[0];
        if (keyword == "}")
        {
            // The third argument is true for "released", "doubleclicked" or a block without the
            // keyword. Any other word has become PRESS in positionOf and gives false.
            DevKeyEvent event(mainKey, position, previousPosition != DevButtonEvent::PRESS);
            for (std::int32_t code : additionalKeys)
                event.addModifier(code);
            translator.addBinding(event, commandId, notKeys, ignoreKeys);
            // Steps past the closing brace, so that read finds the next label line or the
            // translator's own "}".
            tokeniser.parseNextLine();
            return true;
        }
        const bool known = keyword == "mainkey:" || keyword == "uniquecommandid:" || keyword == "position:" ||
                           keyword == "previousposition:" || keyword == "additionalkey:" || keyword == "notkey:" ||
                           keyword == "ignorekey:";
        // Unknown keywords are skipped without a warning. The continue still runs parseNextLine in
        // the loop header, so the loop cannot stall on the line.
        if (!known)
            continue;
        if (tokens.size() < 2)
        {
            warn(tokeniser, tokeniser.lineNumber(), "\"" + std::string(keyword) + "\" has no value; the line is dropped");
            continue;
        }
        const string& value = tokens[1];
        if (keyword == "mainkey:")
            mainKey = devKeyCodeFromName(value);
        else if (keyword == "uniquecommandid:")
            commandId = numberOf(value);
        else if (keyword == "position:")
            position = positionOf(value);
        else if (keyword == "previousposition:")
            previousPosition = positionOf(value);
        else if (keyword == "additionalkey:")
            additionalKeys.push_back(devKeyCodeFromName(value));
        else if (keyword == "notkey:")
            notKeys.push_back(devKeyCodeFromName(value));
        else
            ignoreKeys.push_back(devKeyCodeFromName(value));
    }
    // Reached only when the lines run out before a "}", so addBinding was not called and the
    // gathered values are lost with the locals.
    warn(tokeniser, labelLine, "the binding is cut off by the end of the file and is dropped");
    return false;
}
} // namespace

void setTranslatorFileName(std::string_view fileName)
{
    translatorFileName() = fileName;
}

class GuiTranslatorManagerImpl
{
public:
    void read(const SysPathName& fileName);
    // Owns the translators; the pointers that GuiTranslatorManager::translator hands out point
    // into this map.
    std::map<std::string, std::unique_ptr<GuiTranslator>, std::less<>> translators;
};

void GuiTranslatorManagerImpl::read(const SysPathName& fileName)
{
    if (hasCurrentProgressReporter())
        currentProgressReporter().information("Read keyboard translator file", 0);
    // Declared before the tokeniser, which reads through it, so that it is destroyed after it.
    const auto pStream = sysOpenDataFile(fileName);
    UtlLineTokeniser tokeniser(*pStream, fileName, UtlLineTokeniser::CONVERT_TO_LOWER_CASE);
    while (!tokeniser.finished())
    {
        // Copied because the tokeniser moves on below while the name is still needed for the
        // warning.
        const std::string name(tokeniser.tokens()[0]);
        const int nameLine = tokeniser.lineNumber();
        // A new name gets an empty entry, filled at once below. A repeated name clears the
        // existing object instead of replacing it, so its address stays the same.
        std::unique_ptr<GuiTranslator>& pTranslator = translators[name];
        if (pTranslator)
            pTranslator->clear();
        else
            pTranslator = std::make_unique<GuiTranslator>();
        tokeniser.parseNextLine(); // the name
        if (!tokeniser.finished())
            tokeniser.parseNextLine(); // "{"
        bool cut = false;
        while (!cut && !tokeniser.finished() && tokeniser.tokens()[0] != "}")
            cut = !readBinding(tokeniser, *pTranslator);
        // readBinding has already warned about this end of file; returning here avoids a second
        // warning for the translator around it.
        if (cut)
            return;
        if (tokeniser.finished())
        {
            warn(tokeniser, nameLine, "translator \"" + name + "\" is cut off by the end of the file");
            return;
        }
        tokeniser.parseNextLine(); // "}"
    }
}

GuiTranslatorManager& GuiTranslatorManager::instance()
{
    static GuiTranslatorManager manager{SysPathName(translatorFileName())};
    return manager;
}

GuiTranslatorManager::GuiTranslatorManager(const SysPathName& fileName)
    : pImpl_(std::make_unique<GuiTranslatorManagerImpl>())
{
    pImpl_->read(fileName);
}

// Defined here because the unique_ptr needs the complete GuiTranslatorManagerImpl to delete it.
GuiTranslatorManager::~GuiTranslatorManager() = default;

GuiTranslator* GuiTranslatorManager::translator(std::string_view name) const
{
    // The keys are in lower case, so "ABC" must become "abc" to be found. Only A to Z are changed;
    // other bytes must match exactly.
    std::string lower(name);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    const auto it = pImpl_->translators.find(lower);
    return it == pImpl_->translators.end() ? nullptr : it->second.get();
}

std::size_t GuiTranslatorManager::nTranslators() const
{
    return pImpl_->translators.size();
}

std::ostream& operator<<(std::ostream& out, const GuiTranslatorManager& manager)
{
    baseWriteDebugStart(out, "GuiTranslatorManager", &manager);
    // The map gives the translators in name order, and read leaves no entry null, so each can be
    // dereferenced.
    for (const auto& [name, pTranslator] : manager.pImpl_->translators)
        out << name << std::endl << *pTranslator;
    baseWriteDebugEnd(out, "GuiTranslatorManager", &manager);
    return out;
}
