# Build settings shared by every Sorvelin target.

add_library(sorvelin_warnings INTERFACE)
add_library(Sorvelin::warnings ALIAS sorvelin_warnings)
target_compile_options(sorvelin_warnings INTERFACE -Wall -Wextra -Wpedantic
  $<$<BOOL:${SORVELIN_WERROR}>:-Werror>)

# Everything is instrumented for libFuzzer's coverage feedback and checked by the sanitizers; only
# the fuzz targets themselves link libFuzzer's main (fuzz/CMakeLists.txt).
if(SORVELIN_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "SORVELIN_FUZZ needs Clang (the fuzz preset uses clang++-14)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
    -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(SORVELIN_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Test binaries live outside the run directory, so that it holds only what the program ships.
set(SORVELIN_TEST_DIR "${CMAKE_BINARY_DIR}/tests")

# sorvelin_add_test(<name> SOURCES <files...> LIBRARIES <targets...> [LABELS <labels...>]
#                   [QT] [GUI] [ENVIRONMENT <VAR=value...>] [TIMEOUT <seconds>])
# Builds one test executable and registers its cases with CTest. GoogleTest executables are
# registered case by case (one label each, ENVIRONMENT only for QT); GUI ones get a main that
# creates the QApplication first. QT marks a
# Qt Test executable, registered as one test.
function(sorvelin_add_test name)
  cmake_parse_arguments(ARG "QT;GUI" "TIMEOUT" "SOURCES;LIBRARIES;LABELS;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} Sorvelin::warnings)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${SORVELIN_TEST_DIR}")
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  set(env "SORVELIN_RUN_DIR=${SORVELIN_RUN_DIR}" ${ARG_ENVIRONMENT})
  if(ARG_QT)
    target_link_libraries(${name} PRIVATE Qt6::Test)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}" TIMEOUT ${ARG_TIMEOUT}
      ENVIRONMENT "${env}")
  else()
    if(ARG_GUI)
      target_sources(${name} PRIVATE "${PROJECT_SOURCE_DIR}/cmake/gui_test_main.cpp")
      target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}")
      target_link_libraries(${name} PRIVATE GTest::gtest Qt6::Widgets Qt6::Test)
    else()
      target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main)
    endif()
    include(GoogleTest)
    # gtest_discover_tests flattens lists given in PROPERTIES into its own argument list, which
    # scrambles every property after them: a discovered test takes one label and one variable.
    list(LENGTH ARG_LABELS label_count)
    list(LENGTH env env_count)
    if(label_count GREATER 1 OR env_count GREATER 1)
      message(FATAL_ERROR "${name}: a GoogleTest test takes one label and no ENVIRONMENT of its own")
    endif()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
      PROPERTIES LABELS "${ARG_LABELS}" TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT "${env}")
  endif()
endfunction()

# sorvelin_outside_library(<target>) gives a shared library the file name that the program looks
# for in its run directory: <target>'s OUTPUT_NAME followed by ".dll", on every platform. The
# library is installed into the installed run directory, next to the programs.
function(sorvelin_outside_library target file_name)
  set_target_properties(${target} PROPERTIES
    PREFIX "" OUTPUT_NAME "${file_name}" SUFFIX ".dll"
    LIBRARY_OUTPUT_DIRECTORY "${SORVELIN_RUN_DIR}"
    RUNTIME_OUTPUT_DIRECTORY "${SORVELIN_RUN_DIR}"
    C_VISIBILITY_PRESET hidden CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  install(TARGETS ${target}
    LIBRARY DESTINATION "${SORVELIN_INSTALL_RUN_DIR}"
    RUNTIME DESTINATION "${SORVELIN_INSTALL_RUN_DIR}")
endfunction()
