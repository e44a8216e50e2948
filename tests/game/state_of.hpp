#pragma once
#include <stdexcept>
#include <string>

#include "platform/core/engine.hpp"
#include "platform/data/json.hpp"

namespace chomp::test {

// A component's field, private state included, read the way the state dump reads it.
template <class T>
T stateOf(const Component& c, const char* field) {
    const FieldDesc* f = c.type().field(field);
    if (!f) throw std::runtime_error(std::string("no field ") + field);
    return saveField(*f, c).template get<T>();
}

}  // namespace chomp::test
