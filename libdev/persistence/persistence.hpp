#pragma once
// The persistence facade and the class protocol.
//
// A persistent class T provides
//   static const char* perClassName();                  the literal name it is written under
//   perMostDerivedClassName() / perMostDerivedAddress() virtual in polymorphic classes (optional
//                                                       in plain ones: the class itself is used)
//   T(PerConstructor) or a default constructor          what reading a pointer creates
//   friend void perWrite(PerOstream&, const T&);        its base part first (as an object in
//   friend void perRead(PerIstream&, T&);               place), then its own fields
//   using PerBase = B;                                  when it derives from a persistent class B
// and gets the four stream operators (object in place and pointer, both directions) from the
// templates below. Classes met through a pointer declared as another class are registered once
// with Persistence::registerClass<T>().
//
// Reading checks everything it takes from the file: a damaged item stops the read with a message
// (PerIstream::errorText) and leaves every pointer it could not set null.

#include "persistence/constructor.hpp"
#include "persistence/impl/itemstack.hpp"
#include "persistence/istream.hpp"
#include "persistence/ostream.hpp"

#include <concepts>
#include <cstdint>
#include <iosfwd>
#include <type_traits>

class PersistenceImplementation;

// Writer and reader agree on how deeply brackets (objects in place and pointers) may nest in
// one item: the writer refuses to write a deeper item, the reader refuses to read one. A chain
// of linked objects takes two brackets per link; items run on a stack that holds the limit.
inline constexpr std::uint32_t PER_MAX_NESTING = 100000;

// Identifies a C++ type inside one run; a read pointer is only ever set to an object read as its
// declared type (or as a class derived from it).
using PerTypeKey = const void*;

template <class T>
PerTypeKey perTypeKey()
{
    static const char key = 0;
    return &key;
}

// How a pointer that is read may be set:
//   SHARED   any object of its type in the item, also one read later (a fix-up at the item's end);
//   OWNED    the pointer owns its object: it must come with the pointer, or be one that an earlier
//            pointer of the item created and that no other owner holds yet;
//   COUNTED  an object that a pointer of the item created, already read; any number of counted
//            pointers may share it.
//   LINK     a back-link to an object of the item, as SHARED, but only its id may come with the
//            pointer: an object there (that nothing would own) fails the read.
enum class PerPointerMode
{
    SHARED,
    OWNED,
    COUNTED,
    LINK
};

template <class T>
struct PerModePointerRef
{
    T*& pointer;
    PerPointerMode mode;
};

class Persistence
{
public:
    using WriteFunction = void (*)(PerOstream&, const void*);
    using CreateFunction = void (*)(PerIstream&);
    // Whether objects of the registered class may be read through a pointer of the given type.
    using KindFunction = bool (*)(PerTypeKey);
    // Run when the item being read is over.
    using ItemEndAction = void (*)(PerIstream&, void* context);

    static Persistence& instance()
    {
        static Persistence persistence;
        return persistence;
    }

    Persistence(const Persistence&) = delete;
    Persistence& operator=(const Persistence&) = delete;

    // A name that is already registered keeps its first functions. A class registered without a
    // kind function can be read only through a pointer declared as the class itself.
    void registerClass(const char* className, WriteFunction, CreateFunction, KindFunction = nullptr);
    template <class T>
    void registerClass();

    void writeObjectPre(PerOstream&, const void* address, const char* className);
    void writeObjectPost(PerOstream&, const void* address, const char* className);
    bool writePointerPre(PerOstream&, const void* pointer, const char* declaredName, const void* mostDerivedAddress,
                         const char* mostDerivedName);
    void writePointerPost(PerOstream&, const void* pointer, const char* declaredName,
                          const void* mostDerivedAddress);
    void writeReference(PerOstream&, const void* pointer);

    // location is the address of the pointer variable that is read (a T**).
    void readObjectPre(PerIstream&, void* address, const char* className, PerTypeKey);
    void readObjectPost(PerIstream&, void* address, const char* className);
    bool readPointerPre(PerIstream&, void* location, const char* declaredName, PerTypeKey);
    void readPointerPost(PerIstream&, void* location, const char* declaredName, PerTypeKey);
    void readAbstractPointer(PerIstream&, void* location, const char* declaredName, PerTypeKey);
    void readReference(PerIstream&, void* location, const char* declaredName, PerTypeKey);
    // Once the item being read is over and its pointers are set (every pointer when it was read
    // whole), the action runs with its context, whether the item was read whole or not (the
    // stream's fail state tells). Objects that know their links only then finish their read so.
    void atItemEnd(PerIstream&, ItemEndAction action, void* context);
    // The same, after every action of the item that atItemEnd took.
    void atItemEndLast(PerIstream&, ItemEndAction action, void* context);
    // The object that came with the pointer that opened the item being read; null when an object
    // read in place opened it or no object came. Valid until the item's end actions have run.
    const void* itemPointerObject(PerIstream&) const;
    // Sets that pointer (the caller's) null, for an end action that deleted its object.
    void clearItemPointer(PerIstream&);

    void setRawMode(PerOstream&, bool on);
    void setRawMode(PerIstream&, bool on);
    void writeRaw(PerOstream&, const void* bytes, std::uint32_t n);
    void readRaw(PerIstream&, void* bytes, std::uint32_t n);

    // A count or length of elements that each take at least minimumBytes in the file: 0 and a
    // failed stream when it cannot be right (more than the bytes left, or above maximum).
    std::uint32_t readCount(PerIstream&, std::uint32_t minimumBytes, std::uint32_t maximum, const char* what);

    PersistenceImplementation& implementation();

    friend std::ostream& operator<<(std::ostream&, const Persistence&);

private:
    Persistence();
    ~Persistence();

    PersistenceImplementation* pImpl_;
};

// The class protocol, as used by the templates.
template <class T>
concept PerPersistentClass = requires {
    { T::perClassName() } -> std::convertible_to<const char*>;
};

template <class T>
const char* perMostDerivedClassNameOf(const T& object)
{
    if constexpr (requires { object.perMostDerivedClassName(); })
        return object.perMostDerivedClassName();
    else
        return T::perClassName();
}

template <class T>
const void* perMostDerivedAddressOf(const T& object)
{
    if constexpr (requires { object.perMostDerivedAddress(); })
        return object.perMostDerivedAddress();
    else
        return &object;
}

template <class T>
T* perNewForReading()
{
    if constexpr (std::is_constructible_v<T, PerConstructor>)
        return new T(PerConstructor{});
    else
        return new T();
}

template <class T>
void perWriteObject(PerOstream& out, const T& object)
{
    if (!perimpl::onItemStack())
    {
        perimpl::runItem([&] { perWriteObject(out, object); });
        return;
    }
    Persistence& persistence = Persistence::instance();
    persistence.writeObjectPre(out, &object, T::perClassName());
    perWrite(out, object);
    persistence.writeObjectPost(out, &object, T::perClassName());
}

template <class T>
void perReadObject(PerIstream& in, T& object)
{
    if (!perimpl::onItemStack())
    {
        perimpl::runItem([&] { perReadObject(in, object); });
        return;
    }
    Persistence& persistence = Persistence::instance();
    persistence.readObjectPre(in, &object, T::perClassName(), perTypeKey<T>());
    perRead(in, object);
    persistence.readObjectPost(in, &object, T::perClassName());
}

template <class T>
void perWritePointer(PerOstream& out, const T* pointer)
{
    Persistence& persistence = Persistence::instance();
    const void* md = pointer ? perMostDerivedAddressOf(*pointer) : nullptr;
    const char* mdName = pointer ? perMostDerivedClassNameOf(*pointer) : nullptr;
    if (!persistence.writePointerPre(out, pointer, T::perClassName(), md, mdName))
        out << *pointer;
    persistence.writePointerPost(out, pointer, T::perClassName(), md);
}

template <class T>
void perReadPointer(PerIstream& in, T*& pointer)
{
    Persistence& persistence = Persistence::instance();
    if constexpr (std::is_abstract_v<T>)
    {
        persistence.readAbstractPointer(in, &pointer, T::perClassName(), perTypeKey<T>());
    }
    else
    {
        if (!persistence.readPointerPre(in, &pointer, T::perClassName(), perTypeKey<T>()))
        {
            T* pObject = perNewForReading<T>();
            in >> *pObject;
        }
        persistence.readPointerPost(in, &pointer, T::perClassName(), perTypeKey<T>());
    }
}

// A pointer member that owns its object (an implementation pointer, the object of a counted
// pointer's holder): reading refuses a file that gives one object two owners.
template <class T>
void perReadOwnedPointer(PerIstream& in, T*& pointer)
{
    in >> PerModePointerRef<T>{pointer, PerPointerMode::OWNED};
}

// A pointer whose object is shared by counting owners (count holders, intrusively counted objects).
template <class T>
void perReadCountedPointer(PerIstream& in, T*& pointer)
{
    in >> PerModePointerRef<T>{pointer, PerPointerMode::COUNTED};
}

// A back-link written as a pointer: an object of the item (its owner, say), never one of its own.
template <class T>
void perReadLinkPointer(PerIstream& in, T*& pointer)
{
    in >> PerModePointerRef<T>{pointer, PerPointerMode::LINK};
}

// A back-link: only the id of its object, never the object.
template <class T>
void perWriteReference(PerOstream& out, const T* pointer)
{
    Persistence::instance().writeReference(out, pointer);
}

template <class T>
void perReadReference(PerIstream& in, T*& pointer)
{
    Persistence::instance().readReference(in, &pointer, T::perClassName(), perTypeKey<T>());
}

// The four stream operators of every class that follows the protocol.
template <PerPersistentClass T>
PerOstream& operator<<(PerOstream& out, const T& object)
{
    perWriteObject(out, object);
    return out;
}

template <PerPersistentClass T>
PerOstream& operator<<(PerOstream& out, const T* pointer)
{
    perWritePointer(out, pointer);
    return out;
}

template <PerPersistentClass T>
PerIstream& operator>>(PerIstream& in, T& object)
{
    perReadObject(in, object);
    return in;
}

template <PerPersistentClass T>
PerIstream& operator>>(PerIstream& in, T*& pointer)
{
    perReadPointer(in, pointer);
    return in;
}

// Any type whose pointer operator exists reads pointers of the other modes through it.
template <class T>
PerIstream& operator>>(PerIstream& in, PerModePointerRef<T> ref)
{
    in.setNextPointerMode(ref.mode);
    in >> ref.pointer;
    return in;
}

// The write and create-and-read functions that registration stores.
template <class T>
void perWriteFunctionOf(PerOstream& out, const void* object)
{
    out << *static_cast<const T*>(object);
}

template <class T>
void perCreateFunctionOf(PerIstream& in)
{
    T* pObject = perNewForReading<T>();
    in >> *pObject;
}

template <class T>
bool perIsKindOf(PerTypeKey key)
{
    if (key == perTypeKey<T>())
        return true;
    if constexpr (requires { typename T::PerBase; })
    {
        static_assert(std::is_base_of_v<typename T::PerBase, T>, "PerBase must be a base class");
        return perIsKindOf<typename T::PerBase>(key);
    }
    else
        return false;
}

template <class T>
void Persistence::registerClass()
{
    registerClass(T::perClassName(), &perWriteFunctionOf<T>, &perCreateFunctionOf<T>, &perIsKindOf<T>);
}

#include "persistence/fundamental.hpp"
#include "persistence/string.hpp"
