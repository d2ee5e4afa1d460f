#pragma once
// VLLogFogOfWarVisual: the fog of war the local player sees. The fog-of-war handler's grid of one
// race becomes a texture of one texel per cell, laid over the whole scene by the render device's
// global texture: a cell is drawn in the general data's "fogged", "explored" and "active"
// colours, mixed by how well the race sees it now and how well it ever saw it, which the visual
// remembers (the lowest value it has drawn for the cell). The outer ring of cells and the texels
// beyond the grid stay fogged. Reveal-all and hidden show a clear texture in its place; frozen
// keeps the remembered values while redrawing. The scenario owns one and updates it every frame;
// a saved game keeps its memento (fogofwarvisualmemento.hpp). Main thread only.
//
// The handler and its grid outlive the visual. A race the handler does not track gives a grid
// of no cells, all fogged. Without a render device the textures are 0 by 0 and draw nothing,
// while the remembered values still follow the grid.

#include <cstdint>
#include <iosfwd>

class MexPoint2d;
class NavFogOfWarHandler;
class RenTexture;
class VLLogFogOfWarVisualImpl;
class VLLogFogOfWarVisualMemento;

class VLLogFogOfWarVisual
{
public:
    // Reports "Creating SxS FoW visual", S the texture's side (the smallest power of two not
    // below the grid's sides), and draws the grid.
    VLLogFogOfWarVisual(const NavFogOfWarHandler& handler, std::uint32_t race);
    // Leaves the global texture showing the clear texture.
    ~VLLogFogOfWarVisual();
    VLLogFogOfWarVisual(const VLLogFogOfWarVisual&) = delete;
    VLLogFogOfWarVisual& operator=(const VLLogFogOfWarVisual&) = delete;

    // Redraws when reveal-all is off and the grid changed since the last redraw.
    void update();

    void setRevealAll(bool revealAll);
    bool isRevealAll() const;
    // Nothing in the game hides the fog; it shows the clear texture as reveal-all does.
    void setHidden(bool hidden);
    bool isHidden() const;
    // No redraw; redraws while frozen do not lower the remembered values.
    void setFrozen(bool frozen);
    bool isFrozen() const;

    // The overlay, or the clear texture under reveal-all or hidden.
    const RenTexture& fogTexture() const;
    // A world point to (0, 0) to (1, 1) over the area the texture covers.
    void normalise(MexPoint2d& point) const;
    std::uint32_t cellCount() const;

    // The caller owns it.
    VLLogFogOfWarVisualMemento* createMemento() const;
    // Takes the memento's flags and remembered values and redraws. A memento of another cell
    // count is refused with a warning and changes nothing.
    void setMemento(const VLLogFogOfWarVisualMemento& memento);

    friend std::ostream& operator<<(std::ostream& out, const VLLogFogOfWarVisual& visual);

private:
    friend class VLLogFogOfWarVisualMementoImpl;

    VLLogFogOfWarVisualImpl* pImpl_;
};
