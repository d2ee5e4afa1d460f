/*
 * Forwards construction, drawing and printing to RenScreenOverlayImpl, which holds the tiles; the
 * destructor is defined here because unique_ptr needs the complete type to delete it.
 */
#include "render/screenoverlay.hpp"

#include "render/impl/screenoverlayimpl.hpp"

#include <ostream>

RenScreenOverlay::RenScreenOverlay(const RenSurfaceBuffer& buffer)
    : pImpl_(std::make_unique<RenScreenOverlayImpl>(buffer))
{
}

RenScreenOverlay::~RenScreenOverlay() = default;

void RenScreenOverlay::render()
{
    pImpl_->render();
}

std::ostream& operator<<(std::ostream& out, const RenScreenOverlay& overlay)
{
    out << "RenScreenOverlay of " << overlay.pImpl_->tiles().size() << " tiles";
    for (const RenScreenOverlayTile* pTile : overlay.pImpl_->tiles())
        out << std::endl << "  " << *pTile;
    return out;
}
