#pragma once
// VLLogISpellCtdPtr: a counted pointer to a spell implementation. Making one from a pointer and
// copying one add one to the implementation's count; destroying or reassigning one takes one from
// the old target, which is deleted when its count reaches 0 (assignment counts the new target
// first). A null pointer counts nothing.

#include <iosfwd>

class VLLogISpellImpl;

class VLLogISpellCtdPtr
{
public:
    VLLogISpellCtdPtr() = default;
    explicit VLLogISpellCtdPtr(VLLogISpellImpl* pImpl);
    VLLogISpellCtdPtr(const VLLogISpellCtdPtr& other);
    VLLogISpellCtdPtr& operator=(const VLLogISpellCtdPtr& other);
    ~VLLogISpellCtdPtr();

    bool isSet() const { return pImpl_ != nullptr; }
    VLLogISpellImpl* get() const { return pImpl_; }
    VLLogISpellImpl& operator*() const { return *pImpl_; }
    VLLogISpellImpl* operator->() const { return pImpl_; }

    // "VLLogISpellCtdPtr <address> start" and "VLLogISpellCtdPtr <address> end".
    friend std::ostream& operator<<(std::ostream& out, const VLLogISpellCtdPtr& pointer);

private:
    void release();

    VLLogISpellImpl* pImpl_ = nullptr;
};
