// The scene's own objects beside the city: the light, the camera, the match manager and the
// canvas with the screens.
#pragma once
#include <filesystem>

#include "arena/json.hpp"

namespace arena {

J lightObject();
J cameraObject();
J managerObject();
J spawners();
J audioManager();
// The canvas with the screens read from `screens`.
J canvas(const std::filesystem::path& screens);

}  // namespace arena
