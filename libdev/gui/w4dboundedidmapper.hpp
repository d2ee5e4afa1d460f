#pragma once
// GuiW4dBoundedIdMapper: the pick handler that reads a small id from the hit entity's client data.
// A control that wants to be picked takes an id with add, stores it in its entity's client data and
// gives it back with remove. Ids run from 1 to n - 1; 0 stands for no id. The objects are the
// cursor targets handed out, kept as their GuiCursorTarget addresses.

#include "gui/w4dpickhandler.hpp"

#include <cstdint>
#include <memory>

class GuiW4dBoundedIdMapperImpl;

class GuiW4dBoundedIdMapper : public GuiW4dPickHandler
{
public:
    explicit GuiW4dBoundedIdMapper(std::uint32_t capacity);
    ~GuiW4dBoundedIdMapper() override;

    // The next free id after the last one given, wrapping to 1, with the object stored under it;
    // 0 (and nothing stored) when every id is in use.
    std::uint32_t add(GuiCursorTarget* pObject);
    void addWithId(std::uint32_t id, GuiCursorTarget* pObject);
    void remove(std::uint32_t id);

    // Client data 0, or an id at or above the capacity: false, the target untouched. An id in use:
    // its object. Any other id: null and false.
    bool cursorTargetForEntity(const W4dEntity& hit, const MexPoint3d& hitPoint, GuiCursorTarget*& pTarget) override;

private:
    std::unique_ptr<GuiW4dBoundedIdMapperImpl> pImpl_;
};
