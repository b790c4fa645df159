# Tone changes: from the citation syllables of a sentence's words to the syllables that are
# spoken (third-tone sandhi, 一 and 不, neutral tones, erhua). A pure function without data files.
add_library(msc_tones STATIC "${CMAKE_CURRENT_LIST_DIR}/tone_changes.cpp")
add_library(Msc::tones ALIAS msc_tones)
target_include_directories(msc_tones PUBLIC "${PROJECT_SOURCE_DIR}/platform/speech-engine")
target_link_libraries(msc_tones PRIVATE Sorvelin::warnings)

if(SORVELIN_BUILD_TESTS)
  sorvelin_add_test(msc_tone_changes_test
    SOURCES "${CMAKE_CURRENT_LIST_DIR}/tests/tone_changes_test.cpp"
    LIBRARIES Msc::tones LABELS speech-engine)

  # Syllables per second over long sentences; built with the tests, not run by them.
  add_executable(msc_tones_benchmark "${CMAKE_CURRENT_LIST_DIR}/benchmarks/tones_benchmark.cpp")
  target_link_libraries(msc_tones_benchmark PRIVATE Msc::tones Sorvelin::warnings)
  set_target_properties(msc_tones_benchmark PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${SORVELIN_TEST_DIR}")
endif()
