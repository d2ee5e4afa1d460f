#include "persistence/ostream.hpp"

#include "persistence/impl/debugprint.hpp"
#include "persistence/impl/implementation.hpp"
#include "persistence/impl/implementationwrite.hpp"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <ostream>
#include <unistd.h>

PerOstream::PerOstream(std::ostream& target)
    : target_(target), pImpl_(new PersistenceImplementationWrite), pBuffer_(nullptr), used_(0), capacity_(0),
      allocated_(0), failed_(false)
{
}

PerOstream::~PerOstream()
{
    // Bytes still held belong to an item that never closed: they are dropped.
    delete[] pBuffer_;
    delete pImpl_;
}

void PerOstream::writeSlowly(const void* bytes, std::uint32_t n)
{
    if (n == 0)
        return;
    if (capacity_ == 0)
    {
        // Outside an item.
        flush();
        if (!failed_)
            target_.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(n));
        return;
    }
    const std::size_t needed = used_ + n;
    std::size_t allocated = std::max<std::size_t>(2 * allocated_, 65536);
    while (allocated < needed)
        allocated *= 2;
    char* pBuffer = new char[allocated];
    if (used_ > 0)
        std::memcpy(pBuffer, pBuffer_, used_);
    delete[] pBuffer_;
    pBuffer_ = pBuffer;
    allocated_ = allocated;
    capacity_ = allocated;
    std::memcpy(pBuffer_ + used_, bytes, n);
    used_ += n;
}

void PerOstream::flush()
{
    if (used_ > 0 && !failed_)
        target_.write(pBuffer_, static_cast<std::streamsize>(used_));
    used_ = 0;
}

void PerOstream::beginItem()
{
    flush();
    if (allocated_ == 0)
    {
        allocated_ = 65536;
        pBuffer_ = new char[allocated_];
    }
    capacity_ = allocated_;
}

void PerOstream::endItem()
{
    flush();
    capacity_ = 0;
}

void PerOstream::fail(const char* message)
{
    if (failed_)
        return;
    failed_ = true;
    used_ = 0;
    errorText_ = message;
    std::cerr << "PerOstream: " << message << std::endl;
    markFailed();
}

PersistenceImplementationWrite& PerOstream::implementation()
{
    return *pImpl_;
}

std::ostream& operator<<(std::ostream& o, const PerOstream& out)
{
    perdebug::start(o, "PerOstream", &out);
    o << "pImpl_ ";
    perdebug::address(o, out.pImpl_) << '\n';
    return perdebug::end(o, "PerOstream", &out);
}

// The write state.

PersistenceImplementationWrite::PersistenceImplementationWrite()
    : depth_(0), nextId_(100), rawMode_(0), pPendingFailure_(nullptr)
{
}

void PersistenceImplementationWrite::reset()
{
    ids_.clear();
    writtenObjects_.clear();
    reachedPointers_.clear();
    nextId_ = 100;
}

void PersistenceImplementationWrite::openBracket(PerOstream& out)
{
    if (depth_ == 0)
    {
        reset();
        out.beginItem();
    }
    if (++depth_ > PER_MAX_NESTING)
    {
        char text[160];
        std::snprintf(text, sizeof text,
                      "objects are nested more than %u deep, which no reader takes; the item is not written",
                      PER_MAX_NESTING);
        out.fail(text);
    }
}

void PersistenceImplementationWrite::closeBracket(PerOstream& out)
{
    if (depth_ > 0 && --depth_ == 0)
    {
        reset();
        out.endItem();
        if (pPendingFailure_)
            pPendingFailure_->markFailed();
        pPendingFailure_ = nullptr;
    }
}

void PersistenceImplementationWrite::writeByte(PerOstream& out, std::uint8_t value)
{
    out.write(&value, 1);
}

void PersistenceImplementationWrite::writeU32(PerOstream& out, std::uint32_t value)
{
    const unsigned char bytes[4] = {static_cast<unsigned char>(value), static_cast<unsigned char>(value >> 8),
                                    static_cast<unsigned char>(value >> 16), static_cast<unsigned char>(value >> 24)};
    out.write(bytes, 4);
}

std::uint32_t PersistenceImplementationWrite::objectId(const void* address)
{
    if (!address)
        return 0;
    const auto [it, inserted] = ids_.try_emplace(address, nextId_);
    if (inserted)
        ++nextId_;
    return it->second;
}

void PersistenceImplementationWrite::writeClassName(PerOstream& out, const char* className)
{
    const auto n = static_cast<std::uint32_t>(std::strlen(className));
    writeU32(out, n);
    out.write(className, n);
}

void PersistenceImplementationWrite::writeObjectPre(PerOstream& out, const void* address, const char* className)
{
    openBracket(out);
    writeByte(out, 0);
    if (rawMode_ > 0)
        return;
    writeU32(out, objectId(address));
    writtenObjects_.emplace(className, address);
}

void PersistenceImplementationWrite::writeObjectPost(PerOstream& out, const void*, const char*)
{
    closeBracket(out);
}

bool PersistenceImplementationWrite::writePointerPre(PerOstream& out, const void*, const char* declaredName,
                                                     const void* mostDerivedAddress, const char* mostDerivedName)
{
    openBracket(out);
    // A failed item is not written: its objects are not followed any further.
    if (out.failed())
        return true;
    // Reached through a pointer before, or written in place before: only the id follows.
    if (!mostDerivedAddress || !reachedPointers_.insert(mostDerivedAddress).second ||
        writtenObjects_.count(PersistenceObjectLog(mostDerivedName, mostDerivedAddress)))
    {
        writeByte(out, 1);
        return true;
    }
    if (std::strcmp(declaredName, mostDerivedName) == 0)
    {
        writeByte(out, 3);
        return false;
    }
    const Persistence::WriteFunction write = Persistence::instance().implementation().writeFunction(mostDerivedName);
    if (!write)
    {
        // A program fault: the derived class was never registered. The object is written as
        // its declared class, so the file stays readable, and the target is marked failed once
        // the item is written.
        std::cerr << "PerOstream: class \"" << mostDerivedName << "\" is not registered; written as \""
                  << declaredName << "\"" << std::endl;
        pPendingFailure_ = &out;
        writeByte(out, 3);
        return false;
    }
    writeByte(out, 4);
    writeClassName(out, mostDerivedName);
    write(out, mostDerivedAddress);
    return true;
}

void PersistenceImplementationWrite::writePointerPost(PerOstream& out, const void* pointer, const char*,
                                                      const void*)
{
    writeU32(out, objectId(pointer));
    closeBracket(out);
}

void PersistenceImplementationWrite::writeReference(PerOstream& out, const void* pointer)
{
    writeByte(out, 2);
    writeU32(out, objectId(pointer));
}

void PersistenceImplementationWrite::setRawMode(bool on)
{
    rawMode_ += on ? 1 : -1;
}

void PersistenceImplementationWrite::writeRaw(PerOstream& out, const void* bytes, std::uint32_t n)
{
    out.write(bytes, n);
}

std::ostream& operator<<(std::ostream& o, const PersistenceImplementationWrite& implementation)
{
    perdebug::start(o, "PersistenceImplementationWrite", &implementation);
    return perdebug::end(o, "PersistenceImplementationWrite", &implementation);
}

std::ostream& operator<<(std::ostream& o, const PersistenceObjectLog& log)
{
    o << "PersistenceObjectLog ";
    perdebug::address(o, &log) << ' ' << log.className() << ' ';
    return perdebug::address(o, log.address());
}

void PerOstream::markFailed()
{
    target_.setstate(std::ios::failbit);
}

bool perWriteFile(const std::string& path, const std::function<void(PerOstream&)>& write, std::string* pError)
{
    const std::string temporary = path + ".writing";
    std::string error;
    {
        std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
        if (!file)
        {
            error = "cannot create " + temporary;
        }
        else
        {
            PerOstream out(file);
            try
            {
                write(out);
            }
            catch (...)
            {
                file.close();
                ::unlink(temporary.c_str());
                throw;
            }
            if (out.failed())
                error = out.errorText();
        }
        if (error.empty())
        {
            file.close();
            if (!file)
                error = "cannot write " + temporary;
        }
    }
    if (error.empty() && std::rename(temporary.c_str(), path.c_str()) != 0)
        error = "cannot replace " + path;
    if (!error.empty())
    {
        ::unlink(temporary.c_str());
        if (pError)
            *pError = error;
        return false;
    }
    return true;
}
