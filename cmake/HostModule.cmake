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
  target_compile_options(${target} PRIVATE ${QV_WARNING_FLAGS} -fno-exceptions -fno-rtti)
  if(WIN32)
    # The loader calls DllMain directly: no C runtime start-up code, and no
    # runtime DLL besides the host and the system's own.
    target_sources(${target} PRIVATE ${ARG_DEF})
    target_link_options(${target} PRIVATE -nostdlib -Wl,-e,_DllMain@12)
    target_link_libraries(${target} PRIVATE qv32_host_imports user32)
  else()
    set_target_properties(${target} PROPERTIES SUFFIX ".so" LINK_DEPENDS ${ARG_EXPORTS})
    target_link_options(${target} PRIVATE
      -nostdlib
      -Wl,--version-script=${ARG_EXPORTS}
      -Wl,-init,qv_no_load_initialiser
      -Wl,-fini,qv_no_unload_finaliser)
  endif()
endfunction()

# On Windows a module imports the host operations from the executable, by
# name, through an import library made from the host's definition file.
function(qv_add_host_import_library)
  set(library ${CMAKE_BINARY_DIR}/libqv32host.a)
  set(def ${PROJECT_SOURCE_DIR}/host/QV32.def)
  add_custom_command(OUTPUT ${library}
    COMMAND ${CMAKE_DLLTOOL} -d ${def} -l ${library}
    DEPENDS ${def}
    COMMENT "Making the import library of QV32.exe")
  add_custom_target(qv32_host_import_library DEPENDS ${library})
  add_library(qv32_host_imports STATIC IMPORTED GLOBAL)
  set_target_properties(qv32_host_imports PROPERTIES IMPORTED_LOCATION ${library})
  add_dependencies(qv32_host_imports qv32_host_import_library)
endfunction()
