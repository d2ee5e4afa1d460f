#pragma once
// GuiTranslatorManager: the named keyboard translators of the keyboard translator file, read once
// when the manager is first used. The file name is "keyboard.tra" unless setTranslatorFileName
// names another before that first use (the game names "vl2.tra").
//
// The file, read with the line tokeniser from the packed archive when it is in use, else from
// disk; keywords, position words, key names and translator names without regard to case:
//
//     <translator name>
//     {
//         <label line>
//         {
//             MainKey: <key name>              scan code; an unknown name binds 0
//             UniqueCommandId: <number>        -1 when missing, 0 when not a number
//             Position: PRESSED | RELEASED | DOUBLECLICKED           any other word: PRESSED
//             PreviousPosition: PRESSED | RELEASED | DOUBLECLICKED   RELEASED: first presses,
//                                                                    releases, double-clicks;
//                                                                    PRESSED: auto-repeats
//             AdditionalKey: <key name>        a modifier that must be held (each adds one)
//             NotKey: <key name>               a key that must not be held on the keyboard
//             IgnoreKey: <key name>            a modifier that may be held
//         }
//         ...
//     }
//
// A translator name given again keeps only its last block. A missing file gives no translators.
// The file ends wherever it ends: bindings finished before stay, a binding cut off by the end is
// dropped, and a keyword without its value is dropped with its line, each with a warning naming
// the file and the line. Main thread only.

#include "containers/string.hpp"
#include "system/pathname.hpp"

#include <iosfwd>
#include <memory>
#include <string_view>

class GuiTranslator;
class GuiTranslatorManagerImpl;

// Takes effect only before the first GuiTranslatorManager::instance.
void setTranslatorFileName(std::string_view fileName);

class GuiTranslatorManager
{
public:
    // Made on first use, reading the translator file.
    static GuiTranslatorManager& instance();

    // Reads the given file.
    explicit GuiTranslatorManager(const SysPathName& fileName);
    ~GuiTranslatorManager();
    GuiTranslatorManager(const GuiTranslatorManager&) = delete;
    GuiTranslatorManager& operator=(const GuiTranslatorManager&) = delete;

    // The translator of the name, whatever its case; null when the file defines none of that
    // name, which callers read as "not translated".
    GuiTranslator* translator(std::string_view name) const;
    std::size_t nTranslators() const;

    friend std::ostream& operator<<(std::ostream& out, const GuiTranslatorManager& manager);

private:
    std::unique_ptr<GuiTranslatorManagerImpl> pImpl_;
};
