# Warnings, as errors for developers and CI, and the sanitizers when asked
# for, on the project's own targets only: third-party code such as GoogleTest
# keeps its own flags. A plain build leaves warnings as warnings, so that a
# compiler newer than the project's still builds it.
option(QV_WERROR "Treat warnings in the project's code as errors (the presets turn it on)" OFF)
set(QV_WARNING_FLAGS -Wall -Wextra $<$<BOOL:${QV_WERROR}>:-Werror>)

function(qv_project_target target)
  target_compile_options(${target} PRIVATE ${QV_WARNING_FLAGS})
  if(QV_SANITIZE)
    qv_sanitize_target(${target})
  endif()
endfunction()

function(qv_sanitize_target target)
  target_compile_options(${target} PRIVATE
    -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -O1)
  get_target_property(type ${target} TYPE)
  if(NOT type STREQUAL "STATIC_LIBRARY" AND NOT type STREQUAL "OBJECT_LIBRARY")
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()
