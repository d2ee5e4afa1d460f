/*
 * Forwards the calls of the facade to the objects that do the work. Registration goes to the
 * registry behind pImpl_, which is shared by the whole program, while a read or write call goes to
 * the state that the given stream hands out, so two streams do not mix their items here. The Pre
 * and Post calls must come in pairs around the fields of one object, as the templates in
 * persistence.hpp make them. The second half is the registry itself, a map from class name to the
 * functions stored for it.
 */
#include "persistence/persistence.hpp"

#include "persistence/impl/debugprint.hpp"
#include "persistence/impl/implementation.hpp"
#include "persistence/impl/implementationread.hpp"
#include "persistence/impl/implementationwrite.hpp"

#include <ostream>

// Runs on the first call of instance(), whose local static is built then. A registration made
// while other statics are being initialized therefore finds the registry already there.
Persistence::Persistence() : pImpl_(new PersistenceImplementation)
{
}

// Runs when the static in instance() is destroyed at program exit. Destructors of statics that run
// later must not read, write or register any more.
Persistence::~Persistence()
{
    delete pImpl_;
}

PersistenceImplementation& Persistence::implementation()
{
    return *pImpl_;
}

void Persistence::registerClass(const char* className, WriteFunction write, CreateFunction create,
                                KindFunction kind)
{
    pImpl_->registerClass(className, write, create, kind);
}

void Persistence::writeObjectPre(PerOstream& out, const void* address, const char* className)
{
    out.implementation().writeObjectPre(out, address, className);
}

void Persistence::writeObjectPost(PerOstream& out, const void* address, const char* className)
{
    out.implementation().writeObjectPost(out, address, className);
}

// The result tells the caller what is left to do: false means that it must write the object now,
// between this call and writePointerPost. For a null pointer the callers also pass null as address
// and name, and the result must be true, because on false they dereference the pointer.
bool Persistence::writePointerPre(PerOstream& out, const void* pointer, const char* declaredName,
                                  const void* mostDerivedAddress, const char* mostDerivedName)
{
    return out.implementation().writePointerPre(out, pointer, declaredName, mostDerivedAddress, mostDerivedName);
}

void Persistence::writePointerPost(PerOstream& out, const void* pointer, const char* declaredName,
                                   const void* mostDerivedAddress)
{
    out.implementation().writePointerPost(out, pointer, declaredName, mostDerivedAddress);
}

void Persistence::writeReference(PerOstream& out, const void* pointer)
{
    out.implementation().writeReference(out, pointer);
}

void Persistence::readObjectPre(PerIstream& in, void* address, const char* className, PerTypeKey key)
{
    in.implementation().readObjectPre(in, address, className, key);
}

void Persistence::readObjectPost(PerIstream& in, void* address, const char* className)
{
    in.implementation().readObjectPost(in, address, className);
}

// On false the caller creates an object and reads it in place before it calls readPointerPost. It
// never passes the new object's address along with the pointer: the read state meets it in the
// readObjectPre call of that nested read.
bool Persistence::readPointerPre(PerIstream& in, void* location, const char* declaredName, PerTypeKey key)
{
    return in.implementation().readPointerPre(in, location, declaredName, key);
}

void Persistence::readPointerPost(PerIstream& in, void* location, const char* declaredName, PerTypeKey key)
{
    in.implementation().readPointerPost(in, location, declaredName, key);
}

// Takes the whole pointer in one call, without a Pre and Post pair, because the caller cannot
// create an object of an abstract class itself.
void Persistence::readAbstractPointer(PerIstream& in, void* location, const char* declaredName, PerTypeKey key)
{
    in.implementation().readAbstractPointer(in, location, declaredName, key);
}

void Persistence::readReference(PerIstream& in, void* location, const char* declaredName, PerTypeKey key)
{
    in.implementation().readReference(in, location, declaredName, key);
}

void Persistence::atItemEnd(PerIstream& in, ItemEndAction action, void* context)
{
    in.implementation().atItemEnd(in, action, context);
}

void Persistence::atItemEndLast(PerIstream& in, ItemEndAction action, void* context)
{
    in.implementation().atItemEndLast(in, action, context);
}

const void* Persistence::itemPointerObject(PerIstream& in) const
{
    return in.implementation().itemPointerObject();
}

void Persistence::clearItemPointer(PerIstream& in)
{
    in.implementation().clearItemPointer();
}

void Persistence::setRawMode(PerOstream& out, bool on)
{
    out.implementation().setRawMode(on);
}

void Persistence::setRawMode(PerIstream& in, bool on)
{
    in.implementation().setRawMode(on);
}

void Persistence::writeRaw(PerOstream& out, const void* bytes, std::uint32_t n)
{
    out.implementation().writeRaw(out, bytes, n);
}

void Persistence::readRaw(PerIstream& in, void* bytes, std::uint32_t n)
{
    in.implementation().readRaw(in, bytes, n);
}

std::uint32_t Persistence::readCount(PerIstream& in, std::uint32_t minimumBytes, std::uint32_t maximum,
                                     const char* what)
{
    return in.implementation().readCount(in, minimumBytes, maximum, what);
}

std::ostream& operator<<(std::ostream& o, const Persistence& persistence)
{
    perdebug::start(o, "Persistence", &persistence);
    o << "pImpl_ ";
    perdebug::address(o, persistence.pImpl_) << '\n';
    return perdebug::end(o, "Persistence", &persistence);
}

// The registry.

void PersistenceImplementation::registerClass(const char* className, Persistence::WriteFunction write,
                                              Persistence::CreateFunction create, Persistence::KindFunction kind)
{
    // try_emplace inserts only when the name is absent, so registering a class from several places
    // is harmless and a later call cannot swap its functions.
    classes_.try_emplace(className, Entry{write, create, kind});
}

const PersistenceImplementation::Entry* PersistenceImplementation::entry(std::string_view className) const
{
    const auto it = classes_.find(className);
    return it == classes_.end() ? nullptr : &it->second;
}

// Null has two causes that the caller cannot tell apart here: the name is not registered, or it
// was registered with a null function.
Persistence::WriteFunction PersistenceImplementation::writeFunction(std::string_view className) const
{
    const Entry* pEntry = entry(className);
    return pEntry ? pEntry->writeFunction : nullptr;
}

// The function returned creates an object and also reads its fields, but returns nothing. As with
// readPointerPre, the new object becomes known through its readObjectPre call.
Persistence::CreateFunction PersistenceImplementation::readFunction(std::string_view className) const
{
    const Entry* pEntry = entry(className);
    return pEntry ? pEntry->createFunction : nullptr;
}

std::ostream& operator<<(std::ostream& o, const PersistenceImplementation& implementation)
{
    perdebug::start(o, "PersistenceImplementation", &implementation);
    for (const auto& [name, entry] : implementation.classes_)
        o << name << '\n';
    return perdebug::end(o, "PersistenceImplementation", &implementation);
}
