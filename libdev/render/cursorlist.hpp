#pragma once
// The hardware cursors read so far, each under the name its definition file (".ccf") gives.
// A definition names the cursor, its hotspot, a root texture and either a frame cycle or a
// single image, and its period:
//   name cursor_attack
//   hotspot 3 2
//   roottexture cursor_attack_0.tga
//   cycle 1 4          frames cursor_attack01_0.tga to cursor_attack04_0.tga
//   duration 0.5
// Keywords are matched exactly; all five must be there, a later line replaces an earlier one.

#include "containers/pvector.hpp"
#include "containers/string.hpp"
#include "containers/vector.hpp"
#include "system/pathname.hpp"

#include <cstdint>
#include <ostream>
#include <string_view>

class RenAnimatedCursor;

class RenCursorList
{
public:
    // Longest frame cycle a definition may ask for.
    static constexpr std::uint32_t maxFrames = 256;

    RenCursorList();
    ~RenCursorList();
    RenCursorList(const RenCursorList&) = delete;
    RenCursorList& operator=(const RenCursorList&) = delete;

    // Adds the cursor of a complete definition whose frames all load and whose name is new.
    bool load(const SysPathName& path);
    // The first cursor of that name, case ignored; -1 when none.
    int indexOf(std::string_view name) const;

    std::size_t size() const { return cursors_.size(); }
    // Null for an index outside the list.
    RenAnimatedCursor* cursor(int index) const;
    const string& name(std::size_t index) const { return names_[index]; }

    friend std::ostream& operator<<(std::ostream& out, const RenCursorList& list);

private:
    ctl_pvector<RenAnimatedCursor> cursors_;
    ctl_vector<string> names_;
};
