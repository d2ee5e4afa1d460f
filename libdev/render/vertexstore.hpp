#pragma once
// The shared vertex stores: one vertex data of a kind that the meshes read from mesh files
// append their vertices to, so that the meshes of one file share one buffer.

#include "render/vertexdata.hpp"

#include <cstdint>
#include <ostream>

template <class T>
class RenVertexStore
{
public:
    // A new data of capacity 50, flags 2, on the device.
    explicit RenVertexStore(RenIDevice* pDevice);

    // A new data in place of the held one, on the current device; meshes that hold the old one
    // keep it.
    void reset();
    // Appends the records in order and gives the index of the first. Records that would not fit
    // in the 65,535 of the held data go into a new one (reset first): take data() afterwards.
    template <class Records>
    std::uint16_t appendRecords(const Records& records);
    const CtlIntrusiveCountedPtr<RenIVertexDataBase>& data() const { return data_; }
    RenIVertexData<T>* pData() const { return pData_; }

    friend std::ostream& operator<<(std::ostream& out, const RenVertexStore& store)
    {
        return out << "RenVertexStore of " << *store.pData_;
    }

private:
    RenIDevice* pDevice_;
    RenIVertexData<T>* pData_ = nullptr;
    CtlIntrusiveCountedPtr<RenIVertexDataBase> data_;
};

// The process-wide pair of stores, made on first use with the current device.
class RenVertexStores
{
public:
    static RenVertexStores& instance();
    RenVertexStore<RenIBasicVertex>& basic() { return basic_; }
    RenVertexStore<RenIColouredVertex>& coloured() { return coloured_; }
    void resetAll();

private:
    RenVertexStores();
    RenVertexStore<RenIBasicVertex> basic_;
    RenVertexStore<RenIColouredVertex> coloured_;
};

inline RenVertexStores& renVertexStores()
{
    return RenVertexStores::instance();
}

template <class T>
template <class Records>
std::uint16_t RenVertexStore<T>::appendRecords(const Records& records)
{
    const std::uint32_t n = std::uint32_t(records.size());
    if (std::uint32_t(pData_->nVertices()) + n > RenIVertexDataBase::MAX_RECORDS && pData_->nVertices() != 0)
        reset();
    const std::uint16_t first = pData_->nVertices();
    pData_->growTo(std::uint32_t(first) + n);
    typename RenIVertexData<T>::WriteLock appender(*pData_);
    for (const T& record : records)
        appender.appendRecord(record);
    return first;
}

extern template class RenVertexStore<RenIBasicVertex>;
extern template class RenVertexStore<RenIColouredVertex>;
