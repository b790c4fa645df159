# The text normaliser of the Chinese front end: numbers, symbols and units in Chinese and English
# text rewritten as the words said, Latin words sent to the English voice, and SSML say-as.
add_library(msc_normaliser STATIC
  normaliser.cpp
  number_reading.cpp
  number_words.cpp
  say_as.cpp
)
add_library(Msc::normaliser ALIAS msc_normaliser)
target_include_directories(msc_normaliser PUBLIC "${PROJECT_SOURCE_DIR}/platform/speech-engine")
target_link_libraries(msc_normaliser
  PUBLIC Msc::script Msc::english
  PRIVATE Sorvelin::warnings)

if(SORVELIN_BUILD_TESTS)
  sorvelin_add_test(msc_normaliser_test
    SOURCES tests/normaliser_test.cpp tests/normaliser_test_support.h
    LIBRARIES Msc::normaliser LABELS speech-engine)
  sorvelin_add_test(msc_normaliser_say_as_test
    SOURCES tests/normaliser_say_as_test.cpp tests/normaliser_test_support.h
    LIBRARIES Msc::normaliser LABELS speech-engine)
  sorvelin_add_test(msc_normaliser_hostile_test
    SOURCES tests/normaliser_hostile_test.cpp tests/normaliser_test_support.h
    LIBRARIES Msc::normaliser LABELS speech-engine)

  # Characters per second on the engine benchmark's texts; built with the tests, not run by them.
  add_executable(msc_normaliser_benchmark benchmarks/normaliser_benchmark.cpp)
  target_link_libraries(msc_normaliser_benchmark PRIVATE Msc::normaliser Sorvelin::warnings)
  target_compile_definitions(msc_normaliser_benchmark PRIVATE
    MSC_BENCHMARK_DATA="${PROJECT_SOURCE_DIR}/platform/speech-engine/benchmarks")
  set_target_properties(msc_normaliser_benchmark PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY "${SORVELIN_TEST_DIR}")
endif()
