# The re-indenter's sources, which the formatter and the fuzz build (which
# builds nothing else of the project) both compile.
set(WINDENT_REINDENTER_SOURCES indenter.cpp indent_tokens.cpp indent_columns.cpp indent_lines.cpp
  indent_code_line.cpp indent_long_lines.cpp indent_directives.cpp count_unchanged.cpp)
list(TRANSFORM WINDENT_REINDENTER_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/src/)
