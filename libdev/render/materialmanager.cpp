/*
 * Registers material bodies and finds equal ones by content hash. A candidate goes through
 * intern() or internNew(), which look for an equal filed body first and otherwise give the
 * candidate an index and, if sharable, a bucket. After a change in place, changed() must move a
 * filed body before rehash() looks for its equal. Bodies leave through release(), while deferred
 * ones wait for the destructor.
 */
#include "render/materialmanager.hpp"

#include "render/matbody.hpp"

#include <algorithm>
#include <ostream>

RenMaterialHashTable::RenMaterialHashTable() : buckets_(bucketCount, nullptr) {}

RenMaterialHashTable::~RenMaterialHashTable()
{
    for (std::vector<RenIMatBody*>* pBucket : buckets_)
        delete pBucket;
}

// The mask works because bucketCount is a power of two: hash 1,025 lands in bucket 1.
void RenMaterialHashTable::insertInto(RenIMatBody* pBody, std::uint32_t hash)
{
    std::vector<RenIMatBody*>*& pBucket = buckets_[hash & (bucketCount - 1)];
    if (!pBucket)
    {
        pBucket = new std::vector<RenIMatBody*>;
        pBucket->reserve(2);
    }
    pBucket->push_back(pBody);
    pBody->filed_ = true;
}

// The hash must be the one the body was filed under. With another the search finds nothing, yet
// filed_ is cleared and the old bucket keeps the pointer.
void RenMaterialHashTable::removeFrom(RenIMatBody* pBody, std::uint32_t hash)
{
    std::vector<RenIMatBody*>* pBucket = buckets_[hash & (bucketCount - 1)];
    if (pBucket)
    {
        const auto found = std::find(pBucket->begin(), pBucket->end(), pBody);
        if (found != pBucket->end())
            pBucket->erase(found);
    }
    pBody->filed_ = false;
}

void RenMaterialHashTable::insert(RenIMatBody* pBody)
{
    insertInto(pBody, pBody->hashValue());
}

void RenMaterialHashTable::remove(RenIMatBody* pBody)
{
    removeFrom(pBody, pBody->hashValue());
}

void RenMaterialHashTable::move(RenIMatBody* pBody, std::uint32_t oldHash, std::uint32_t newHash)
{
    removeFrom(pBody, oldHash);
    insertInto(pBody, newHash);
}

RenIMatBody* RenMaterialHashTable::findEqual(const RenIMatBody* pBody)
{
    std::vector<RenIMatBody*>* pBucket = buckets_[pBody->hashValue()];
    if (!pBucket)
        return nullptr;
    for (std::size_t i = 0; i < pBucket->size(); ++i)
    {
        RenIMatBody* pCandidate = (*pBucket)[i];
        if (pCandidate != pBody && *pCandidate == *pBody)
        {
            // Swapping with the front entry makes the next search for the same content stop at
            // once.
            std::swap((*pBucket)[0], (*pBucket)[i]);
            return pCandidate;
        }
    }
    return nullptr;
}

std::vector<const RenIMatBody*> RenMaterialHashTable::bucket(std::uint32_t hash) const
{
    const std::vector<RenIMatBody*>* pBucket = buckets_[hash & (bucketCount - 1)];
    if (!pBucket)
        return {};
    return std::vector<const RenIMatBody*>(pBucket->begin(), pBucket->end());
}

std::ostream& operator<<(std::ostream& out, const RenMaterialHashTable& table)
{
    std::size_t used = 0;
    std::size_t bodies = 0;
    for (const auto* pBucket : table.buckets_)
        if (pBucket)
        {
            ++used;
            bodies += pBucket->size();
        }
    return out << "RenMaterialHashTable buckets used=" << used << " bodies=" << bodies;
}

RenMaterialManager& RenMaterialManager::instance()
{
    static RenMaterialManager manager;
    return manager;
}

RenMaterialManager::RenMaterialManager()
{
    bodies_.reserve(1000);
    pDefaultBody_ = new RenIMatBody;
    freeIndices_.reserve(512);
    deferred_.reserve(128);
    // Counted once so that no handle can release it; slot 0 is its, its own index stays -1.
    ++pDefaultBody_->handleCount_;
    bodies_.push_back(pDefaultBody_);
    hashTable_.insert(pDefaultBody_);
}

// Deferred bodies hold a count of their own that no handle drops, so they are deleted directly.
// The default body goes only if the manager's count was the last; handles still on it keep it
// alive.
RenMaterialManager::~RenMaterialManager()
{
    while (!deferred_.empty())
    {
        delete deferred_.back();
        deferred_.pop_back();
    }
    if (--pDefaultBody_->handleCount_ == 0)
        release(pDefaultBody_);
}

// The candidate is built first because the search compares whole bodies, not just colours.
RenIMatBody* RenMaterialManager::internNew(const RenColour& colour)
{
    auto* pBody = new RenIMatBody;
    pBody->setDiffuseColour(colour);
    if (RenIMatBody* pEqual = hashTable_.findEqual(pBody))
    {
        delete pBody;
        return pEqual;
    }
    registerBody(pBody);
    return pBody;
}

// Bodies that are not sharable skip the search and are registered as they are. The returned body
// has no count added; the caller must take() it.
RenIMatBody* RenMaterialManager::intern(RenIMatBody* pBody)
{
    if (pBody->sharable_)
    {
        if (pBody->filed_)
            return pBody;
        if (RenIMatBody* pEqual = hashTable_.findEqual(pBody))
            return pEqual;
    }
    registerBody(pBody);
    return pBody;
}

RenIMatBody* RenMaterialManager::rehash(RenIMatBody* pBody)
{
    return hashTable_.findEqual(pBody);
}

// The index freed last is reused first: after the body at 5 is released, the next one registered
// gets 5. With no free index the table grows, and since slot 0 is the default body's, the first
// index given is 1.
void RenMaterialManager::registerBody(RenIMatBody* pBody)
{
    if (!freeIndices_.empty())
    {
        pBody->index_ = freeIndices_.back();
        freeIndices_.pop_back();
        bodies_[static_cast<std::size_t>(pBody->index_)] = pBody;
    }
    else
    {
        pBody->index_ = static_cast<std::int32_t>(bodies_.size());
        bodies_.push_back(pBody);
    }
    if (pBody->sharable_)
        hashTable_.insert(pBody);
}

void RenMaterialManager::unhash(RenIMatBody* pBody)
{
    hashTable_.remove(pBody);
}

void RenMaterialManager::changed(RenIMatBody* pBody, std::uint32_t oldHash, std::uint32_t newHash)
{
    if (pBody->filed_)
        hashTable_.move(pBody, oldHash, newHash);
}

void RenMaterialManager::release(RenIMatBody* pBody)
{
    if (!pBody)
        return;
    // Unregistered bodies, such as private ones or the default body, have an index below 0 and so
    // free no slot. The pointer check keeps a body from freeing a slot that holds another.
    if (pBody->index_ >= 0 && static_cast<std::size_t>(pBody->index_) < bodies_.size() &&
        bodies_[static_cast<std::size_t>(pBody->index_)] == pBody)
    {
        bodies_[static_cast<std::size_t>(pBody->index_)] = nullptr;
        freeIndices_.push_back(pBody->index_);
    }
    // A body still in the hash leaves it, registered or not, so no bucket keeps a deleted body.
    if (pBody->filed_)
        hashTable_.remove(pBody);
    delete pBody;
}

void RenMaterialManager::deferRelease(RenIMatBody* pBody)
{
    deferred_.push_back(pBody);
}

std::ostream& operator<<(std::ostream& out, const RenMaterialManager& manager)
{
    return out << "RenMaterialManager bodies=" << manager.bodies_.size() << " free=" << manager.freeIndices_.size()
               << " deferred=" << manager.deferred_.size() << " " << manager.hashTable_;
}
