# The fakes of the reader's timer and serial port, header-only; the tests and the fuzzers both include this file.
include_guard(GLOBAL)
add_library(corvane_reader_fakes INTERFACE)
target_include_directories(corvane_reader_fakes INTERFACE ${CMAKE_CURRENT_LIST_DIR}/..)
target_link_libraries(corvane_reader_fakes INTERFACE corvane_reader_core)
