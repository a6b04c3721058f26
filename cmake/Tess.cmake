# tess_library(NAME SOURCES ... [DEPS ...] [PKG ...] [PKG_HEADERS ...])
#   A static library of one layer. DEPS are other targets, PKG pkg-config
#   module names kept private to the layer (their headers never leak upward).
function(tess_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;PKG;PKG_HEADERS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${A_DEPS} Threads::Threads)
  if(A_PRIVATE_DEPS)
    target_link_libraries(${name} PRIVATE ${A_PRIVATE_DEPS})
  endif()
  foreach(p IN LISTS A_PKG)
    string(MAKE_C_IDENTIFIER ${p} pid)
    pkg_check_modules(PKG_${pid} REQUIRED IMPORTED_TARGET ${p})
    target_link_libraries(${name} PRIVATE PkgConfig::PKG_${pid})
  endforeach()
  # Packages whose headers are compiled against but whose libraries are
  # loaded on first use (src/platform/dynlib), not linked.
  foreach(p IN LISTS A_PKG_HEADERS)
    string(MAKE_C_IDENTIFIER ${p} pid)
    pkg_check_modules(HDR_${pid} REQUIRED ${p})
    target_include_directories(${name} PRIVATE ${HDR_${pid}_INCLUDE_DIRS})
    target_compile_options(${name} PRIVATE ${HDR_${pid}_CFLAGS_OTHER})
  endforeach()
endfunction()

# tess_test(NAME SOURCES ... [DEPS ...] [LABELS ...] [TIMEOUT s])
#   A GoogleTest program whose cases CTest lists one by one.
function(tess_test name)
  cmake_parse_arguments(A "" "TIMEOUT" "SOURCES;DEPS;LABELS;PKG" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  foreach(p IN LISTS A_PKG)
    string(MAKE_C_IDENTIFIER ${p} pid)
    pkg_check_modules(PKG_${pid} REQUIRED IMPORTED_TARGET ${p})
    target_link_libraries(${name} PRIVATE PkgConfig::PKG_${pid})
  endforeach()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 120)
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests
    PROPERTIES TIMEOUT ${A_TIMEOUT} LABELS "${A_LABELS}"
    DISCOVERY_TIMEOUT 60)
endfunction()
