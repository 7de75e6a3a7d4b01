# A module that a host loads: no prefix, hidden symbols but for those the
# export list names, host references left for the loading program, and no
# library linked at all (no C++ runtime, and no C start files, whose `_init`
# would otherwise be the exported one). Naming an initialiser that does not
# exist keeps the linker from making the module's own `_init` a load-time
# initialiser, so that loading the module runs none of its code.
function(qv_add_host_module target)
  cmake_parse_arguments(ARG "" "EXPORTS;DEF" "SOURCES" ${ARGN})
  add_library(${target} MODULE ${ARG_SOURCES})
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR}/host)
  set_target_properties(${target} PROPERTIES
    PREFIX ""
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -fno-exceptions -fno-rtti)
  if(WIN32)
    if(ARG_DEF)
      target_sources(${target} PRIVATE ${ARG_DEF})
    endif()
  else()
    set_target_properties(${target} PROPERTIES SUFFIX ".so" LINK_DEPENDS ${ARG_EXPORTS})
    target_link_options(${target} PRIVATE
      -nostdlib
      -Wl,--version-script=${ARG_EXPORTS}
      -Wl,-init,qv_no_load_initialiser
      -Wl,-fini,qv_no_unload_finaliser)
  endif()
endfunction()
