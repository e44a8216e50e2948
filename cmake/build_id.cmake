# Writes the build's identity (the source commit, "+" when the tree had changes) into OUT,
# only when it changed, so an unchanged tree rebuilds nothing. Replays name the build that
# recorded them by it.
execute_process(COMMAND git -C ${SOURCE_DIR} rev-parse --short=12 HEAD
  OUTPUT_VARIABLE id OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
if(failed OR id STREQUAL "")
  set(id "unknown")
else()
  execute_process(COMMAND git -C ${SOURCE_DIR} status --porcelain --untracked-files=no
    OUTPUT_VARIABLE changes ERROR_QUIET)
  if(NOT changes STREQUAL "")
    set(id "${id}+")
  endif()
endif()
file(CONFIGURE OUTPUT ${OUT} CONTENT
  "namespace chomp { extern const char* const kChompBuildId; const char* const kChompBuildId = \"${id}\"; }\n")
