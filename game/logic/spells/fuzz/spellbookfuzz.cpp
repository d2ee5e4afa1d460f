// Fuzz harness of a spell book's saved forms. The first byte chooses the reader, the rest is the
// saved form as a saved game holds it: 0 a portmanteau through its pointer (as its character holds
// it), 1 a portmanteau in place, 2 a talisman bank through its pointer, 3 an ingredient shelf in
// place, 4 a talisman in place, 5 an ingredient in place. A form read cleanly must save and read
// again to the same bytes; any form leaves something its owner can delete.

#include "game/logic/actors/ingredient.hpp"
#include "game/logic/actors/ingredientshelf.hpp"
#include "game/logic/actors/talisman.hpp"
#include "game/logic/actors/talismanbank.hpp"
#include "game/logic/spells/portmanteau.hpp"

#include "persistence/persistence.hpp"
#include "system/metafile.hpp"
#include "testsupport/fuzzsupport.hpp"

#include <memory>
#include <sstream>
#include <string>

namespace
{
template <class T>
std::string savedForm(const T& value)
{
    std::ostringstream target(std::ios::binary);
    {
        PerOstream out(target);
        out << value;
    }
    return target.str();
}

// Reads into a new object (or through a new pointer, which owns what it was given).
template <class T>
struct Reader
{
    std::unique_ptr<T> pValue = std::make_unique<T>(PerConstructor{});
    bool read(PerIstream& in)
    {
        in >> *pValue;
        return !in.failed();
    }
    const T& value() const { return *pValue; }
};

template <class T>
struct Reader<T*>
{
    std::unique_ptr<T> pValue;
    bool read(PerIstream& in)
    {
        T* pRead = nullptr;
        in >> pRead;
        pValue.reset(pRead);
        return !in.failed() && pValue;
    }
    const T* value() const { return pValue.get(); }
};

template <class T>
void readAndSaveAgain(const std::string& bytes)
{
    std::istringstream source(bytes, std::ios::binary);
    PerIstream in(source);
    Reader<T> first;
    if (!first.read(in))
        return;
    const std::string saved = savedForm(first.value());
    std::istringstream again(saved, std::ios::binary);
    PerIstream in2(again);
    Reader<T> second;
    if (!second.read(in2) || savedForm(second.value()) != saved)
        __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* pData, std::size_t size)
{
    static const bool ready = [] {
        fuzzsupport::workDir();
        fuzzsupport::copyDemoFolder("data");
        SysMetaFile::setUseMetaFile(false);
        return true;
    }();
    (void)ready;
    if (size == 0)
        return 0;
    const std::string bytes(reinterpret_cast<const char*>(pData) + 1, size - 1);
    switch (pData[0] % 6)
    {
    case 0:
        readAndSaveAgain<VLLogPortmanteau*>(bytes);
        break;
    case 1:
        readAndSaveAgain<VLLogPortmanteau>(bytes);
        break;
    case 2:
        readAndSaveAgain<VLLogTalismanBank*>(bytes);
        break;
    case 3:
        readAndSaveAgain<VLLogIngredientShelf>(bytes);
        break;
    case 4:
        readAndSaveAgain<VLLogTalisman>(bytes);
        break;
    default:
        readAndSaveAgain<VLLogIngredient>(bytes);
        break;
    }
    return 0;
}
