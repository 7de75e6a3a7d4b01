# Warnings as errors, and the sanitizers when asked for, on the project's own
# targets only: third-party code such as GoogleTest keeps its own flags.
function(qv_project_target target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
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
