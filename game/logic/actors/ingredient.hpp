#pragma once
// VLLogIngredient: one spell ingredient of a character's spell book, a name of
// "data/ingredients.dat" with its record. It observes the game data parser while it lives and
// looks its record up again whenever the data were read again. A name the file lacks has no
// record.
//
// Saved under "VLLogIngredient" as its name alone: a raw 32-bit length and the characters.

#include "game/data/dataparser.hpp"

#include "containers/string.hpp"
#include "persistence/persistence.hpp"

#include <iosfwd>

class VLPhysIngredientData;

class VLLogIngredient : public VLPhysDataObserver
{
public:
    explicit VLLogIngredient(const string& name);
    // No name and no record; registers when it is read.
    explicit VLLogIngredient(PerConstructor);
    ~VLLogIngredient() override;
    VLLogIngredient(const VLLogIngredient&) = delete;
    VLLogIngredient& operator=(const VLLogIngredient&) = delete;

    const string& name() const { return name_; }
    // Null for a name the ingredients file lacks.
    const VLPhysIngredientData* data() const { return pData_; }

    void dataReloaded() override;

    static const char* perClassName() { return "VLLogIngredient"; }
    friend void perWrite(PerOstream& out, const VLLogIngredient& ingredient);
    friend void perRead(PerIstream& in, VLLogIngredient& ingredient);

    // "VLLogIngredient 0x... start" and "... end", each on its own line.
    friend std::ostream& operator<<(std::ostream& out, const VLLogIngredient& ingredient);

private:
    void lookUp();

    string name_;
    const VLPhysIngredientData* pData_ = nullptr;
};
