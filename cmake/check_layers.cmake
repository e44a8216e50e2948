# The include rules that keep the layers apart, checked over the source tree:
#  - nothing under src/platform includes the game (its folders, src/game or the program in
#    src/app);
#  - src/platform/core includes only itself: no data files, no other module, and of the JSON
#    library only its forward declarations;
#  - the game's folders and the program stand in one order of layers, each including only
#    itself and those before it: game (what they share), services, arena, player, rivals,
#    frontend, match, then app (the program) on top. A folder of src/ missing from the order
#    is an error, so a new one must be given its place.
# Run as: cmake -DSOURCE_DIR=<repo> -P cmake/check_layers.cmake
cmake_minimum_required(VERSION 3.20)
set(layers game services arena player rivals frontend match app)
set(game_dirs ${layers})
list(JOIN game_dirs "|" game_alt)
set(failures "")

file(GLOB_RECURSE platform_files ${SOURCE_DIR}/src/platform/*.hpp ${SOURCE_DIR}/src/platform/*.cpp)
foreach(f ${platform_files})
  file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include")
  file(RELATIVE_PATH rel ${SOURCE_DIR} ${f})
  foreach(l ${lines})
    if(l MATCHES "#[ \t]*include[ \t]*\"(${game_alt})/")
      string(APPEND failures "${rel}: the platform includes the game: ${l}\n")
    endif()
    if(rel MATCHES "^src/platform/core/")
      if(l MATCHES "#[ \t]*include[ \t]*\"platform/" AND NOT l MATCHES "\"platform/core/")
        string(APPEND failures "${rel}: core includes another module: ${l}\n")
      endif()
      if(l MATCHES "nlohmann/" AND NOT l MATCHES "nlohmann/json_fwd.hpp")
        string(APPEND failures "${rel}: core includes the JSON library: ${l}\n")
      endif()
    endif()
  endforeach()
endforeach()

# Each layer may include itself and the layers before it.
set(seen "")
foreach(layer ${layers})
  list(APPEND seen ${layer})
  set(below_${layer} ${seen})
endforeach()
file(GLOB_RECURSE game_files ${SOURCE_DIR}/src/*.hpp ${SOURCE_DIR}/src/*.cpp)
foreach(f ${game_files})
  file(RELATIVE_PATH rel ${SOURCE_DIR} ${f})
  if(NOT rel MATCHES "^src/([a-z_]+)/")
    continue()
  endif()
  set(folder ${CMAKE_MATCH_1})
  if(folder STREQUAL "platform")
    continue()
  endif()
  if(NOT folder IN_LIST layers)
    string(APPEND failures "${rel}: src/${folder} has no place in the layers\n")
    continue()
  endif()
  file(STRINGS ${f} lines REGEX "^[ \t]*#[ \t]*include")
  foreach(l ${lines})
    if(l MATCHES "#[ \t]*include[ \t]*\"(${game_alt})/")
      set(used ${CMAKE_MATCH_1})
      if(NOT used IN_LIST below_${folder})
        string(APPEND failures "${rel}: ${folder} includes ${used}, a layer above it: ${l}\n")
      endif()
    endif()
  endforeach()
endforeach()

if(failures)
  message(FATAL_ERROR "Layering broken:\n${failures}")
endif()
list(LENGTH platform_files n)
list(LENGTH game_files m)
message(STATUS "Layering holds over ${n} platform files and ${m} files in all")
