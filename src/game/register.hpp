/*
 * Gathers the subsystems' registration functions behind one call, registerGameComponents, which
 * passes the same registry to each in turn. A new subsystem needs both a declaration here and a
 * call in that function.
 */
#pragma once
#include "platform/data/fields.hpp"

namespace chomp {

// Each subsystem registers its own components.
void registerMatchComponents(ComponentRegistry& r);
void registerPlayerComponents(ComponentRegistry& r);
void registerRivalComponents(ComponentRegistry& r);
void registerArenaComponents(ComponentRegistry& r);
void registerFrontendComponents(ComponentRegistry& r);
void registerServiceComponents(ComponentRegistry& r);

inline void registerGameComponents(ComponentRegistry& r) {
    registerMatchComponents(r);
    registerPlayerComponents(r);
    registerRivalComponents(r);
    registerArenaComponents(r);
    registerFrontendComponents(r);
    registerServiceComponents(r);
}

}  // namespace chomp
