/*
 * Carries the public fog-of-war calls to the implementation object, which holds the flags,
 * textures and remembered values, and decides which calls need a new texture choice or a redraw.
 * Reveal-all and hidden go through selectTexture, while update compares the handler's time stamp
 * with that of the last redraw. A memento copies the state out, and setMemento puts it back after
 * checking its cell count.
 */
#include "game/logic/scenario/fogofwarvisual.hpp"

#include "game/logic/scenario/fogofwarvisualmemento.hpp"
#include "game/logic/scenario/impl/fogofwarvisualimpl.hpp"

#include "base/usererror.hpp"
#include "maths/point2d.hpp"
#include "navigation/fogofwarhandler.hpp"
#include "render/mutabletexture.hpp"

#include <algorithm>
#include <ostream>

VLLogFogOfWarVisual::VLLogFogOfWarVisual(const NavFogOfWarHandler& handler, std::uint32_t race)
    : pImpl_(new VLLogFogOfWarVisualImpl(handler, race))
{
}

VLLogFogOfWarVisual::~VLLogFogOfWarVisual()
{
    // This must come before the delete because it works through pImpl_. With reveal-all already on
    // it returns at once, the clear texture being chosen already.
    setRevealAll(true);
    delete pImpl_;
}

void VLLogFogOfWarVisual::update()
{
    // The comparison is strict, so one grid update gives one redraw: after a redraw at stamp 1.0,
    // a handler stamp of 2.0 redraws once and the next frame finds them equal. Hidden is not
    // tested, so a hidden overlay keeps following the grid.
    if (!pImpl_->revealAll_ && pImpl_->pHandler_->lastUpdateTime() > pImpl_->lastRedrawTime_)
        pImpl_->redraw();
}

void VLLogFogOfWarVisual::setRevealAll(bool revealAll)
{
    if (revealAll == pImpl_->revealAll_)
        return;
    pImpl_->revealAll_ = revealAll;
    // The flag must be set first, since selectTexture reads it. Switching reveal-all off also
    // redraws there, which catches up on the grid changes that update passed over.
    pImpl_->selectTexture();
}

bool VLLogFogOfWarVisual::isRevealAll() const
{
    return pImpl_->revealAll_;
}

void VLLogFogOfWarVisual::setHidden(bool hidden)
{
    if (hidden == pImpl_->hidden_)
        return;
    pImpl_->hidden_ = hidden;
    pImpl_->selectTexture();
}

bool VLLogFogOfWarVisual::isHidden() const
{
    return pImpl_->hidden_;
}

void VLLogFogOfWarVisual::setFrozen(bool frozen)
{
    pImpl_->frozen_ = frozen;
}

bool VLLogFogOfWarVisual::isFrozen() const
{
    return pImpl_->frozen_;
}

const RenTexture& VLLogFogOfWarVisual::fogTexture() const
{
    return pImpl_->shownTexture().texture();
}

void VLLogFogOfWarVisual::normalise(MexPoint2d& point) const
{
    const MexAlignedBox2d& area = pImpl_->area_;
    point = MexPoint2d((point.x() - area.xMin()) / (area.xMax() - area.xMin()),
                       (point.y() - area.yMin()) / (area.yMax() - area.yMin()));
}

std::uint32_t VLLogFogOfWarVisual::cellCount() const
{
    return pImpl_->cellCount();
}

VLLogFogOfWarVisualMemento* VLLogFogOfWarVisual::createMemento() const
{
    return new VLLogFogOfWarVisualMemento(*this);
}

void VLLogFogOfWarVisual::setMemento(const VLLogFogOfWarVisualMemento& memento)
{
    // The copy below relies on this check, as it writes the memento's count of values into an
    // array sized for this visual's cells.
    if (memento.cellCount() != cellCount())
    {
        BaseUserError& errors = BaseUserError::instance();
        errors.setErrorType(BaseUserError::WARNING);
        errors.stream() << "A fog-of-war memento of " << memento.cellCount() << " cells does not fit a fog of war of "
                        << cellCount() << " cells: it is not restored" << std::endl;
        return;
    }
    VLLogFogOfWarVisualImpl& impl = *pImpl_;
    impl.frozen_ = memento.isFrozen();
    impl.revealAll_ = memento.isRevealAll();
    impl.selectTexture();
    if (const float* pValues = memento.values())
        std::copy(pValues, pValues + memento.cellCount(), impl.remembered_.begin());
    // The redraw inside selectTexture still used the old remembered values, so the restored ones
    // need this one. Unless frozen, it lowers a restored value wherever the grid is now lower: 0.8
    // becomes 0.3 under a grid value of 0.3.
    impl.redraw();
}

std::ostream& operator<<(std::ostream& out, const VLLogFogOfWarVisual& visual)
{
    return out << *visual.pImpl_;
}
