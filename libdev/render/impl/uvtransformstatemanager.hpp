#pragma once
// The texture transform of every texture stage, sent to the device only when the matrix given
// for a stage is another one than last time. Pointers are compared, not contents: whoever
// rewrites a matrix in place passes force.

#include "platform/gfx/types.hpp"

#include <cstdint>
#include <iosfwd>
#include <vector>

namespace platform::gfx
{
class Device;
}

class RenUVTransformStateManager
{
public:
    RenUVTransformStateManager(platform::gfx::Device* pDevice, std::uint32_t maxStages);
    RenUVTransformStateManager(const RenUVTransformStateManager&) = delete;
    RenUVTransformStateManager& operator=(const RenUVTransformStateManager&) = delete;

    void setTransform(std::uint32_t stage, const platform::gfx::Matrix* pMatrix, bool force);
    // The stage counts as holding the identity again; the device is not told.
    void resetStage(std::uint32_t stage);

    const platform::gfx::Matrix* current(std::uint32_t stage) const { return current_[stage]; }
    std::uint32_t nStages() const { return std::uint32_t(current_.size()); }

    friend std::ostream& operator<<(std::ostream& out, const RenUVTransformStateManager& manager);

private:
    platform::gfx::Device* pDevice_;
    platform::gfx::Matrix identity_ = platform::gfx::Matrix::identity();
    std::vector<const platform::gfx::Matrix*> current_;
};
