#pragma once

// Owns every material body: an index per registered body, a hash of the sharable ones so that
// a new or changed body finds an existing body of equal content, and the default body that
// default-constructed materials share. Main thread only.

#include "containers/vector.hpp"
#include "render/colour.hpp"

#include <cstdint>
#include <iosfwd>
#include <vector>

class RenIMatBody;

// 1,024 buckets of sharable bodies, each created at its first insertion.
class RenMaterialHashTable
{
public:
    static constexpr std::uint32_t bucketCount = 1024;

    RenMaterialHashTable();
    ~RenMaterialHashTable();
    RenMaterialHashTable(const RenMaterialHashTable&) = delete;
    RenMaterialHashTable& operator=(const RenMaterialHashTable&) = delete;

    void insert(RenIMatBody* pBody);
    void remove(RenIMatBody* pBody);
    void move(RenIMatBody* pBody, std::uint32_t oldHash, std::uint32_t newHash);
    // Another filed body equal in content, moved to the front of its bucket; or null.
    RenIMatBody* findEqual(const RenIMatBody* pBody);

    // The bodies of a bucket, front first (empty when it was never used).
    std::vector<const RenIMatBody*> bucket(std::uint32_t hash) const;

    friend std::ostream& operator<<(std::ostream& out, const RenMaterialHashTable& table);

private:
    void insertInto(RenIMatBody* pBody, std::uint32_t hash);
    void removeFrom(RenIMatBody* pBody, std::uint32_t hash);

    std::vector<std::vector<RenIMatBody*>*> buckets_;
};

class RenMaterialManager
{
public:
    static RenMaterialManager& instance();

    RenMaterialManager(const RenMaterialManager&) = delete;
    RenMaterialManager& operator=(const RenMaterialManager&) = delete;

    RenIMatBody* defaultBody() const noexcept { return pDefaultBody_; }

    // The interned body whose diffuse and ambient are the colour.
    RenIMatBody* internNew(const RenColour& colour);
    // The body itself or an equal filed one; the caller deletes its candidate when another comes back.
    RenIMatBody* intern(RenIMatBody* pBody);
    RenIMatBody* rehash(RenIMatBody* pBody);
    void registerBody(RenIMatBody* pBody);
    void unhash(RenIMatBody* pBody);
    void changed(RenIMatBody* pBody, std::uint32_t oldHash, std::uint32_t newHash);
    // Deletes the body, freeing its index and taking it out of the hash.
    void release(RenIMatBody* pBody);
    // Kept until the manager goes.
    void deferRelease(RenIMatBody* pBody);

    const RenMaterialHashTable& hashTable() const noexcept { return hashTable_; }
    std::size_t indexTableSize() const noexcept { return bodies_.size(); }

    friend std::ostream& operator<<(std::ostream& out, const RenMaterialManager& manager);

private:
    RenMaterialManager();
    ~RenMaterialManager();

    ctl_vector<RenIMatBody*> bodies_;
    RenMaterialHashTable hashTable_;
    RenIMatBody* pDefaultBody_ = nullptr;
    std::vector<std::int32_t> freeIndices_;
    ctl_vector<RenIMatBody*> deferred_;
};
