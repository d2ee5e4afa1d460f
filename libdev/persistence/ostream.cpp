#include "persistence/ostream.hpp"

#include "persistence/impl/debugprint.hpp"
#include "persistence/impl/implementation.hpp"
#include "persistence/impl/implementationwrite.hpp"

#include <cstring>
#include <iostream>
#include <ostream>

PerOstream::PerOstream(std::ostream& target) : target_(target), pImpl_(new PersistenceImplementationWrite)
{
}

PerOstream::~PerOstream()
{
    delete pImpl_;
}

void PerOstream::write(const void* bytes, std::uint32_t n)
{
    target_.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(n));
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

void PersistenceImplementationWrite::openBracket()
{
    if (depth_ == 0)
        reset();
    ++depth_;
}

void PersistenceImplementationWrite::closeBracket()
{
    if (depth_ > 0 && --depth_ == 0)
    {
        reset();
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
    openBracket();
    writeByte(out, 0);
    if (rawMode_ > 0)
        return;
    writeU32(out, objectId(address));
    writtenObjects_.emplace(className, address);
}

void PersistenceImplementationWrite::writeObjectPost(PerOstream&, const void*, const char*)
{
    closeBracket();
}

bool PersistenceImplementationWrite::writePointerPre(PerOstream& out, const void*, const char* declaredName,
                                                     const void* mostDerivedAddress, const char* mostDerivedName)
{
    openBracket();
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
    closeBracket();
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
