# Makes the Windows package and checks what a user gets: exactly the module,
# the formatter and the readme; the binaries as built, less their symbols;
# a readme that every Notepad shows as lines, with the version, installing,
# updating and removing, and the module's warnings word for word.
# Called with -DBINARY_DIR=<build folder> -DSTRIP=<strip> -DVERSION=<version>.
set(out ${BINARY_DIR}/package-check)
file(REMOVE_RECURSE ${out})
execute_process(COMMAND cpack --config ${BINARY_DIR}/CPackConfig.cmake -B ${out}
  RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cpack failed: ${result}")
endif()
file(GLOB zips ${out}/*.zip)
if(NOT zips STREQUAL "${out}/QVIndent-${VERSION}-win32.zip")
  message(FATAL_ERROR "expected QVIndent-${VERSION}-win32.zip, found: ${zips}")
endif()
file(MAKE_DIRECTORY ${out}/unpacked)
execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${zips} WORKING_DIRECTORY ${out}/unpacked RESULT_VARIABLE result)
file(GLOB_RECURSE entries RELATIVE ${out}/unpacked ${out}/unpacked/*)
list(SORT entries)
if(NOT entries STREQUAL "QVINDENT.dll;README.txt;windent.exe")
  message(FATAL_ERROR "the package holds: ${entries}")
endif()

# The COFF header's count of symbols, zero once stripped.
function(coff_symbol_count file result)
  file(READ ${file} lfanew OFFSET 60 LIMIT 4 HEX)
  string(REGEX REPLACE "(..)(..)(..)(..)" "\\4\\3\\2\\1" lfanew ${lfanew})
  math(EXPR at "0x${lfanew} + 16")
  file(READ ${file} count OFFSET ${at} LIMIT 4 HEX)
  set(${result} ${count} PARENT_SCOPE)
endfunction()

# A file's hash, less the two header fields that strip rewrites: the time
# stamp, set to when it ran, and the checksum over it.
function(hash_but_stamp file result)
  file(READ ${file} hex HEX)
  string(SUBSTRING ${hex} 120 8 lfanew)
  string(REGEX REPLACE "(..)(..)(..)(..)" "\\4\\3\\2\\1" lfanew ${lfanew})
  foreach(field 8 88)
    math(EXPR at "(0x${lfanew} + ${field}) * 2")
    math(EXPR after "${at} + 8")
    string(SUBSTRING ${hex} 0 ${at} before)
    string(SUBSTRING ${hex} ${after} -1 rest)
    set(hex "${before}00000000${rest}")
  endforeach()
  string(SHA256 hash "${hex}")
  set(${result} ${hash} PARENT_SCOPE)
endfunction()

file(MAKE_DIRECTORY ${out}/stripped)
foreach(name QVINDENT.dll windent.exe)
  set(packed ${out}/unpacked/${name})
  coff_symbol_count(${packed} symbols)
  if(NOT symbols STREQUAL "00000000")
    message(FATAL_ERROR "${name} in the package keeps a symbol table")
  endif()
  file(COPY ${BINARY_DIR}/bin/${name} DESTINATION ${out}/stripped)
  execute_process(COMMAND ${STRIP} ${out}/stripped/${name} RESULT_VARIABLE result)
  hash_but_stamp(${packed} packed_hash)
  hash_but_stamp(${out}/stripped/${name} expected_hash)
  if(NOT result EQUAL 0 OR NOT packed_hash STREQUAL expected_hash)
    message(FATAL_ERROR "${name} in the package is not the one built, stripped")
  endif()
endforeach()

set(readme ${out}/unpacked/README.txt)
# Bytes as " xx" each, so that a match cannot straddle two of them.
file(READ ${readme} hex HEX)
string(REGEX REPLACE "(..)" " \\1" bytes "${hex}")
string(REPLACE " 0d 0a" "" bytes "${bytes}")
if(bytes MATCHES " 0[ad]")
  message(FATAL_ERROR "README.txt has a line end other than CRLF")
endif()
file(READ ${readme} text)
string(REPLACE "\r" "" text "${text}")
foreach(needed
    "\nVersion ${VERSION}\n"
    "\nInstalling\n" "\nUpdating\n" "\nRemoving\n"
    "\nThe editor's current folder\n" "a0x2y4z6.111" "a0x2y4z6.222" "write to")
  string(FIND "${text}" "${needed}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "README.txt lacks \"${needed}\"")
  endif()
endforeach()

# The warnings as the module shows them: each is listed on a line of its own,
# quoted, and is a string of the module's.
set(warnings
  "Unable to write selection to temporary file. "
  "Unable to delete old WINDENT.EXE output file. "
  "Unable to open WINDENT.EXE output file. "
  "WINDENT.EXE produced an empty output file. ")
file(STRINGS ${readme} quoted REGEX "^\"[^\"]*\"\r?$")
set(listed)
foreach(line IN LISTS quoted)
  string(REGEX REPLACE "^\"(.*)\"\r?$" "\\1" line "${line}")
  list(APPEND listed "${line}")
endforeach()
if(NOT listed STREQUAL warnings)
  message(FATAL_ERROR "README.txt lists the warnings\n  ${listed}\nbut the module shows\n  ${warnings}")
endif()
# Both ways: a warning the module gains must reach the readme too.
file(STRINGS ${BINARY_DIR}/bin/QVINDENT.dll module_strings REGEX "\\. $")
list(SORT module_strings)
set(sorted_warnings ${warnings})
list(SORT sorted_warnings)
if(NOT module_strings STREQUAL sorted_warnings)
  message(FATAL_ERROR "the module's warnings are\n  ${module_strings}\nbut the readme lists\n  ${warnings}")
endif()
message(STATUS "package ${zips}: ${entries}")
