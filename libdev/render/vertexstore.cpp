#include "render/vertexstore.hpp"

#include "render/impl/devicei.hpp"

template <class T>
RenVertexStore<T>::RenVertexStore(RenIDevice* pDevice) : pDevice_(pDevice)
{
    reset();
}

template <class T>
void RenVertexStore<T>::reset()
{
    // The device in use: the one the store was made on while it lives, and never a dead one.
    if (RenIDevice* pCurrent = RenIDevice::pRenIDev())
        pDevice_ = pCurrent;
    pData_ = new RenIVertexData<T>(pDevice_, 50, 2);
    data_ = CtlIntrusiveCountedPtr<RenIVertexDataBase>(pData_);
}

template class RenVertexStore<RenIBasicVertex>;
template class RenVertexStore<RenIColouredVertex>;

RenVertexStores::RenVertexStores() : basic_(RenIDevice::pRenIDev()), coloured_(RenIDevice::pRenIDev())
{
}

RenVertexStores& RenVertexStores::instance()
{
    static RenVertexStores stores;
    return stores;
}

void RenVertexStores::resetAll()
{
    basic_.reset();
    coloured_.reset();
}
