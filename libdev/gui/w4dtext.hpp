#pragma once
// GuiW4dText: a text laid out with a GuiFont and built as camera-facing rectangles on W4dCustom
// entities under a parent entity, one entity per run of glyphs that share a material and blinking.
// Markup in the text:
//     <colour:name>  following glyphs take a colour registered with GuiFontManager
//     <colour:off>   following glyphs take their own colour again
//     <flash:on>     following glyphs blink; <flash:off> ends it
//     <caret>        a blinking "|" centred between its neighbours, taking no room (the first only)
// A tag that none of these accepts, and a "<" without a following ">", show as written.
//
// Plain parts: what a player or a peer typed is shown exactly as typed, never read as markup.
// plain() turns such a text into a plain part, its control characters removed and the rest held
// between the control characters PLAIN_BEGIN and PLAIN_END; it may be a whole text or a piece of
// one, such as an argument put into a string-table text or a part of a text next to its caret
// tag. A plain part cut off before its end runs to the end of the text; a line feed that layout
// puts into one (word wrapping) still breaks the line.
//
// Lines
// follow each other along the line axis, glyphs along the advance axis; blinking runs show and hide
// for the system's caret blink time each, on world time from 0. The entities are rebuilt only when
// a setting changed. The font must outlive the text.

#include "containers/pvector.hpp"
#include "containers/string.hpp"
#include "maths/point3d.hpp"
#include "maths/vec3.hpp"

#include <memory>
#include <string_view>

class GuiFont;
class GuiW4dTextImpl;
class W4dCustom;
class W4dEntity;
class W4dScene;

class GuiW4dText
{
public:
    enum Alignment : int
    {
        LEFT = 0,
        RIGHT = 1,
        CENTRED = 2
    };

    static constexpr char PLAIN_BEGIN = '\x0e';
    static constexpr char PLAIN_END = '\x0f';
    // The typed text as a plain part: every character below 32, and 127, removed.
    static string plain(std::string_view typed);

    // Builds nothing yet.
    GuiW4dText(GuiFont* pFont, W4dEntity* pParent, const MexPoint3d& origin, const MexVec3& advanceAxis,
               const MexVec3& lineAxis);
    // Deletes the text's entities.
    ~GuiW4dText();
    GuiW4dText(const GuiW4dText&) = delete;
    GuiW4dText& operator=(const GuiW4dText&) = delete;

    // A new text is parsed and marks the text changed; then the entities are rebuilt when changed.
    void setText(std::string_view markedText);
    const string& text() const;

    // Rebuilds the entities when some setting changed since the last build.
    void buildMeshes();

    // The extent of the marked text on its own with this text's font and scale: the widest line,
    // and one font height per line.
    void measure(std::string_view markedText, double* pWidth, double* pHeight) const;

    // Each marks the text changed only when the value changes.
    void setFont(GuiFont* pFont);
    void setScale(double scale);
    // Changed when some coordinate moves by 0.0001 or more.
    void setPosition(const MexPoint3d& origin);
    // Values other than RIGHT and CENTRED act as LEFT.
    void setAlignment(int alignment);
    // A solid text can be picked by the GUI's line tests.
    void setSolid(bool solid);
    // One font unit covers pixelSize pixels at the near distance of the scene's current camera:
    // scale = 2 x the camera's view extent / the viewport height x pixelSize. Nothing for a scene
    // without a camera or with an empty viewport.
    void setPixelScale(const W4dScene& scene, double pixelSize);

    int alignment() const;
    bool solid() const;
    double scale() const;

    // The run entities of the last build, in the order made.
    const ctl_pvector<W4dCustom>& entities() const;

private:
    std::unique_ptr<GuiW4dTextImpl> pImpl_;
};
