#pragma once

// One value of a persistent class's state, written as an object of its own: "UtlProperty" in
// place around the value's own persistent form. An enumeration has none, so it goes as 4 raw
// bytes (its value as a signed 32-bit number).

#include "persistence/persistence.hpp"

#include <cstdint>
#include <ostream>
#include <type_traits>
#include <utility>

template <class T>
class UtlProperty
{
public:
    UtlProperty() = default;
    UtlProperty(const T& value) : value_(value) {}
    UtlProperty(T&& value) : value_(std::move(value)) {}

    UtlProperty& operator=(const T& value)
    {
        value_ = value;
        return *this;
    }

    const T& value() const noexcept { return value_; }
    T& value() noexcept { return value_; }
    void value(const T& value) { value_ = value; }
    operator const T&() const noexcept { return value_; }

    bool operator==(const UtlProperty& other) const { return value_ == other.value_; }

    static const char* perClassName() { return "UtlProperty"; }

    friend void perWrite(PerOstream& out, const UtlProperty& property)
    {
        if constexpr (std::is_enum_v<T>)
        {
            const auto raw = static_cast<std::int32_t>(property.value_);
            Persistence::instance().writeRaw(out, &raw, sizeof raw);
        }
        else
            out << property.value_;
    }

    friend void perRead(PerIstream& in, UtlProperty& property)
    {
        if constexpr (std::is_enum_v<T>)
        {
            std::int32_t raw = 0;
            Persistence::instance().readRaw(in, &raw, sizeof raw);
            property.value_ = static_cast<T>(raw);
        }
        else
            in >> property.value_;
    }

    friend std::ostream& operator<<(std::ostream& out, const UtlProperty& property)
    {
        if constexpr (std::is_enum_v<T>)
            return out << static_cast<std::int32_t>(property.value_);
        else
            return out << property.value_;
    }

private:
    T value_{};
};
