# Shared build settings and the helpers every folder uses to declare its library, tests and benchmarks.

add_compile_options(-Wall -Wextra)
add_compile_definitions(QT_DISABLE_DEPRECATED_UP_TO=0x050F00)

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  # Precompiled headers and ccache only work together with these sloppiness settings; the base
  # folder lets checkouts in different folders share what is cached.
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
      CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} ${CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${CCACHE_PROGRAM})
endif()

if(PAYLUMO_SANITIZE)
  # Line tables are all a sanitizer report needs; full debug information made the test tree
  # about 8 GB, more than a small build machine has free.
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined -g1)
  add_link_options(-fsanitize=address,undefined)
endif()

set(PAYLUMO_PCH_HEADERS <QtCore/QtCore> <QtGui/QtGui> <QtWidgets/QtWidgets>)

# A precompiled header of Qt is about 200 MB per target in a sanitizer build with debug information,
# several gigabytes for the whole tree; there the same headers are included into every source
# instead, so that both builds see exactly the same declarations.
if(PAYLUMO_SANITIZE)
  set(PAYLUMO_PCH_DEFAULT OFF)
else()
  set(PAYLUMO_PCH_DEFAULT ON)
endif()
option(PAYLUMO_PCH "Precompile the common Qt headers" ${PAYLUMO_PCH_DEFAULT})

# paylumo_common_headers(TARGET HEADERS...): the headers every source of TARGET starts with.
function(paylumo_common_headers target)
  if(PAYLUMO_PCH)
    target_precompile_headers(${target} PRIVATE ${ARGN})
    return()
  endif()
  foreach(header ${ARGN})
    string(REGEX REPLACE "^<(.*)>$" "\\1" header "${header}")
    target_compile_options(${target} PRIVATE "SHELL:-include ${header}")
  endforeach()
endfunction()

# paylumo_library(NAME [LIBS ...]): a static library of every source in the calling folder (recursively).
function(paylumo_library name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h
       ${CMAKE_CURRENT_SOURCE_DIR}/*.ui ${CMAKE_CURRENT_SOURCE_DIR}/*.qrc)
  if(NOT sources)
    set(sources ${PROJECT_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC Qt6::Core Qt6::Gui Qt6::Widgets ${ARG_LIBS})
  paylumo_common_headers(${name} ${PAYLUMO_PCH_HEADERS})
endfunction()

# paylumo_test(NAME [LIBS ...]): one GoogleTest program of every source in the calling folder,
# each test case run as its own CTest test with the offscreen platform.
function(paylumo_test name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE test_support ${ARG_LIBS} GTest::gtest GTest::gmock Qt6::Test)
  paylumo_common_headers(${name} ${PAYLUMO_PCH_HEADERS} ${PROJECT_SOURCE_DIR}/tests/support/QtPrinters.h)
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" TIMEOUT 300)
endfunction()

# paylumo_bench(NAME SOURCES... [LIBS ...]): a Google Benchmark program; built by the test script, not run.
function(paylumo_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark)
endfunction()
