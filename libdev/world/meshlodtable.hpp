#pragma once
// W4dMeshLODTable: the levels of detail of a mesh object, each a mesh instance with its switch
// distance stored squared; a level is drawn while the squared camera distance is below its value.
// Shared between copies through its own count.

#include "containers/vector.hpp"
#include "persistence/constructor.hpp"

#include <cstdint>
#include <iosfwd>

class PerIstream;
class PerOstream;
class RenMeshInstance;
class RenUVTransform;
template <typename T>
class CtlCountedPtr;

class W4dMeshLODTableImpl;

class W4dMeshLODTable
{
public:
    struct MeshData
    {
        MeshData() = default;
        explicit MeshData(PerConstructor) {}
        MeshData(RenMeshInstance* pInstance, float squared) : pMeshInstance(pInstance), squaredDistance(squared) {}

        RenMeshInstance* pMeshInstance = nullptr;
        float squaredDistance = 0.0f;

        static const char* perClassName() { return "MeshData"; }
        friend void perWrite(PerOstream&, const MeshData&);
        friend void perRead(PerIstream&, MeshData&);
    };
    using Levels = ctl_vector<MeshData>;

    // Level i takes distance i; takes the instances.
    W4dMeshLODTable(const ctl_vector<RenMeshInstance*>& instances, const ctl_vector<float>& distances);
    W4dMeshLODTable(RenMeshInstance* pInstance, float distance);
    // Cloned instances, the same distances.
    W4dMeshLODTable(const W4dMeshLODTable& other);
    explicit W4dMeshLODTable(PerConstructor);
    W4dMeshLODTable& operator=(const W4dMeshLODTable&) = delete;
    virtual ~W4dMeshLODTable();

    std::uint32_t nLevels() const;
    RenMeshInstance& meshInstance(std::uint32_t level) const;
    bool hasMeshInstance(std::uint32_t level) const;
    float distance(std::uint32_t level) const;
    // Fewer distances than levels remove the surplus levels; extra ones are ignored.
    void distances(const ctl_vector<float>& distances);
    void level(std::uint32_t index, RenMeshInstance* pInstance, float distance);
    // Deletes the level's instance and takes the new one; the distance stays.
    void replaceMeshInstance(std::uint32_t index, RenMeshInstance* pInstance);
    // The first level whose squared distance is above the query.
    bool levelForDistance(float squaredDistance, RenMeshInstance** ppInstance, std::uint32_t* pLevel) const;
    void applyUVTransform(const CtlCountedPtr<RenUVTransform>& transform, std::uint32_t maxLevel);

    // The count of CtlIntrusiveCountedPtr.
    void addReference() { ++count_; }
    std::uint32_t removeReference() { return --count_; }

    static const char* perClassName() { return "W4dMeshLODTable"; }
    virtual const char* perMostDerivedClassName() const { return perClassName(); }
    virtual const void* perMostDerivedAddress() const { return this; }
    friend void perWrite(PerOstream&, const W4dMeshLODTable&);
    friend void perRead(PerIstream&, W4dMeshLODTable&);

private:
    std::uint32_t count_ = 0;
    W4dMeshLODTableImpl* pImpl_;
};

// The levels, level 0 first.
class W4dMeshLODTableImpl
{
public:
    W4dMeshLODTableImpl() = default;
    explicit W4dMeshLODTableImpl(PerConstructor) {}
    W4dMeshLODTableImpl(const W4dMeshLODTableImpl&) = delete;
    W4dMeshLODTableImpl& operator=(const W4dMeshLODTableImpl&) = delete;
    ~W4dMeshLODTableImpl();

    static const char* perClassName() { return "W4dMeshLODTableImpl"; }
    friend void perWrite(PerOstream& out, const W4dMeshLODTableImpl& impl);
    friend void perRead(PerIstream& in, W4dMeshLODTableImpl& impl);

    W4dMeshLODTable::Levels levels_;
};
