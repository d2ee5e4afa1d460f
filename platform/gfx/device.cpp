/*
 * Presents a Direct3D-style device interface and passes the work to the DeviceImpl it owns. Calls
 * go straight through, with their results returned unchanged, except where this layer has to turn
 * a pointer argument into a reference or copy a value out; there a null pointer is answered with
 * err::invalidCall before the implementation is reached. Device state such as transforms, lights,
 * render states and bindings is reached through the implementation, so a new operation normally
 * needs a counterpart there.
 */
#include "platform/gfx/device.hpp"

#include "platform/gfx/impl/deviceimpl.hpp"

namespace platform::gfx
{

// Takes ownership of the implementation, which must not be null because it is dereferenced at
// once. It is handed this object's address, so it can refer back to the device that wraps it.
Device::Device(std::unique_ptr<DeviceImpl> pImpl) : pImpl_(std::move(pImpl))
{
    pImpl_->setOwner(this);
}

// Defined here, where deviceimpl.hpp is included, because unique_ptr needs the complete DeviceImpl
// type to delete it.
Device::~Device() = default;

const DeviceCounters& Device::counters() const { return pImpl_->counters(); }
void Device::resetCounters() { pImpl_->resetCounters(); }
void Device::setDrawObserver(DrawObserver observer, void* pContext) { pImpl_->setDrawObserver(observer, pContext); }

Result Device::testCooperativeLevel() { return pImpl_->testCooperativeLevel(); }
std::uint32_t Device::getAvailableTextureMem() const { return pImpl_->availableTextureMemory(); }
// The out pointer is forwarded without a check, as in the other getters that return the
// implementation's own Result; handling null is left to the implementation.
Result Device::getDirect3D(Direct3D** pp) const { return pImpl_->direct3D(pp); }

Result Device::getDeviceCaps(Caps* pCaps) const
{
    if (!pCaps)
        return err::invalidCall;
    *pCaps = pImpl_->caps();
    return ok;
}

Result Device::getCreationParameters(CreationParameters* pParameters) const
{
    if (!pParameters)
        return err::invalidCall;
    *pParameters = pImpl_->creationParameters();
    return ok;
}

Result Device::reset(PresentParameters* pParameters) { return pImpl_->reset(pParameters); }
Result Device::present() { return pImpl_->present(); }

Result Device::getBackBuffer(std::uint32_t index, BackBufferType type, Surface** pp)
{
    // A back buffer count of 0 is treated as 1, so index 0 is accepted for it; with a count of 2,
    // indices 0 and 1 pass and 2 is refused.
    if (type != BackBufferType::mono || index >= std::max(1u, pImpl_->presentParameters().backBufferCount))
        return err::invalidCall;
    // The index is only validated, not passed on: every accepted index gets the same surface.
    return pImpl_->backBuffer(pp);
}

// The render target comes from the same call as the back buffer, so both getters give the same
// surface.
Result Device::getRenderTarget(Surface** pp) { return pImpl_->backBuffer(pp); }
Result Device::getFrontBuffer(Surface* pDestination) { return pImpl_->frontBuffer(pDestination); }
// The unnamed first argument is part of the interface but has no effect.
void Device::setGammaRamp(std::uint32_t, const GammaRamp& ramp) { pImpl_->setGammaRamp(ramp); }
void Device::getGammaRamp(GammaRamp* pRamp) const { pImpl_->gammaRamp(pRamp); }

Result Device::setCursorProperties(std::uint32_t hotspotX, std::uint32_t hotspotY, Surface* pImage)
{
    return pImpl_->setCursorProperties(hotspotX, hotspotY, pImage);
}

// The unnamed last argument is dropped; only the coordinates reach the implementation.
void Device::setCursorPosition(std::int32_t x, std::int32_t y, std::uint32_t) { pImpl_->setCursorPosition(x, y); }
bool Device::showCursor(bool show) { return pImpl_->showCursor(show); }
void Device::applyCursor() { pImpl_->applyCursor(); }

Result Device::createTexture(std::uint32_t width, std::uint32_t height, std::uint32_t levels, std::uint32_t use,
                             Format format, Pool pool, Texture** pp)
{
    return pImpl_->createTexture(width, height, levels, use, format, pool, pp);
}

Result Device::createVertexBuffer(std::uint32_t length, std::uint32_t use, std::uint32_t vertexFormat, Pool pool,
                                  VertexBuffer** pp)
{
    return pImpl_->createVertexBuffer(length, use, vertexFormat, pool, pp);
}

Result Device::createIndexBuffer(std::uint32_t length, std::uint32_t use, Format format, Pool pool, IndexBuffer** pp)
{
    return pImpl_->createIndexBuffer(length, use, format, pool, pp);
}

Result Device::createImageSurface(std::uint32_t width, std::uint32_t height, Format format, Surface** pp)
{
    return pImpl_->createImageSurface(width, height, format, pp);
}

Result Device::copyRects(Surface* pSource, const Rect* pRects, std::uint32_t count, Surface* pDestination,
                         const Point* pPoints)
{
    return pImpl_->copyRects(pSource, pRects, count, pDestination, pPoints);
}

Result Device::beginScene() { return pImpl_->beginScene(); }
Result Device::endScene() { return pImpl_->endScene(); }

// The unnamed last argument is ignored, so whatever value a caller gives there, only the
// rectangles, flags, colour and z take part in the clear.
Result Device::clear(std::uint32_t count, const Rect* pRects, std::uint32_t flags, Colour colour, float z,
                     std::uint32_t)
{
    return pImpl_->clear(count, pRects, flags, colour, z);
}

Result Device::setTransform(TransformState state, const Matrix* pMatrix)
{
    // The implementation takes the matrix by reference, so null has to be refused before the
    // dereference. setViewport, setMaterial and setLight do the same.
    return pMatrix ? pImpl_->setTransform(state, *pMatrix) : err::invalidCall;
}

// Unlike the setter, this passes the pointer itself on, and the implementation's Result is what
// the caller sees.
Result Device::getTransform(TransformState state, Matrix* pMatrix) const { return pImpl_->transform(state, pMatrix); }

Result Device::setViewport(const Viewport* pViewport)
{
    return pViewport ? pImpl_->setViewport(*pViewport) : err::invalidCall;
}

Result Device::getViewport(Viewport* pViewport) const
{
    if (!pViewport)
        return err::invalidCall;
    *pViewport = pImpl_->viewport();
    return ok;
}

Result Device::setMaterial(const Material* pMaterial)
{
    return pMaterial ? pImpl_->setMaterial(*pMaterial) : err::invalidCall;
}

Result Device::getMaterial(Material* pMaterial) const
{
    if (!pMaterial)
        return err::invalidCall;
    *pMaterial = pImpl_->material();
    return ok;
}

Result Device::setLight(std::uint32_t index, const Light* pLight)
{
    return pLight ? pImpl_->setLight(index, *pLight) : err::invalidCall;
}

Result Device::getLight(std::uint32_t index, Light* pLight) const { return pImpl_->light(index, pLight); }
Result Device::lightEnable(std::uint32_t index, bool enable) { return pImpl_->lightEnable(index, enable); }
Result Device::getLightEnable(std::uint32_t index, bool* pEnable) const { return pImpl_->lightEnabled(index, pEnable); }
Result Device::setRenderState(RenderState state, std::uint32_t value) { return pImpl_->setRenderState(state, value); }

Result Device::getRenderState(RenderState state, std::uint32_t* pValue) const
{
    return pImpl_->renderState(state, pValue);
}

Result Device::setTextureStageState(std::uint32_t stage, StageState state, std::uint32_t value)
{
    return pImpl_->setStageState(stage, state, value);
}

Result Device::getTextureStageState(std::uint32_t stage, StageState state, std::uint32_t* pValue) const
{
    return pImpl_->stageState(stage, state, pValue);
}

// The texture pointer is not checked here, so a null one reaches the implementation instead of
// being refused as a null matrix is.
Result Device::setTexture(std::uint32_t stage, Texture* pTexture) { return pImpl_->setTexture(stage, pTexture); }
Result Device::getTexture(std::uint32_t stage, Texture** pp) const { return pImpl_->texture(stage, pp); }
// The argument is a vertex format code, and getVertexShader hands back a value of the same kind.
Result Device::setVertexShader(std::uint32_t vertexFormat) { return pImpl_->setVertexShader(vertexFormat); }

Result Device::getVertexShader(std::uint32_t* pVertexFormat) const
{
    if (!pVertexFormat)
        return err::invalidCall;
    *pVertexFormat = pImpl_->vertexShader();
    return ok;
}

Result Device::setStreamSource(std::uint32_t stream, VertexBuffer* pBuffer, std::uint32_t stride)
{
    return pImpl_->setStreamSource(stream, pBuffer, stride);
}

// The base vertex index is given along with the buffer, not with each draw; drawIndexedPrimitive
// has no parameter for it.
Result Device::setIndices(IndexBuffer* pBuffer, std::uint32_t baseVertexIndex)
{
    return pImpl_->setIndices(pBuffer, baseVertexIndex);
}

Result Device::drawPrimitive(PrimitiveType type, std::uint32_t startVertex, std::uint32_t primitiveCount)
{
    return pImpl_->drawPrimitive(type, startVertex, primitiveCount);
}

Result Device::drawIndexedPrimitive(PrimitiveType type, std::uint32_t minIndex, std::uint32_t vertexCount,
                                    std::uint32_t startIndex, std::uint32_t primitiveCount)
{
    return pImpl_->drawIndexedPrimitive(type, minIndex, vertexCount, startIndex, primitiveCount);
}

// Draws from vertices in the caller's memory instead of a bound buffer, which is why the stride
// comes with the call rather than from setStreamSource.
Result Device::drawPrimitiveUP(PrimitiveType type, std::uint32_t primitiveCount, const void* pVertices,
                               std::uint32_t stride)
{
    return pImpl_->drawPrimitiveUp(type, primitiveCount, pVertices, stride);
}

// Both the indices and the vertices come from the caller's memory. A bare pointer does not tell
// how wide an index is, so indexFormat has to be given as well.
Result Device::drawIndexedPrimitiveUP(PrimitiveType type, std::uint32_t minIndex, std::uint32_t vertexCount,
                                      std::uint32_t primitiveCount, const void* pIndices, Format indexFormat,
                                      const void* pVertices, std::uint32_t stride)
{
    return pImpl_->drawIndexedPrimitiveUp(type, minIndex, vertexCount, primitiveCount, pIndices, indexFormat,
                                          pVertices, stride);
}

std::ostream& operator<<(std::ostream& out, const Device& device)
{
    // The cast is needed to call impl() through a const reference; the parameters are only read.
    const PresentParameters& p = const_cast<Device&>(device).impl().presentParameters();
    // An 800 by 600 windowed device without a window prints as "Device(800x600", the format name,
    // then " windowed headless)".
    return out << "Device(" << p.backBufferWidth << "x" << p.backBufferHeight << " " << formatName(p.backBufferFormat)
               << (p.windowed ? " windowed" : " full screen") << (p.deviceWindow ? "" : " headless") << ")";
}

} // namespace platform::gfx
