# Mandarin and Cantonese syllables: their inventories and readers of pinyin and jyutping as
# people write them (SSML's <phoneme>, the readings of the front end). Qt-free and eSpeak-free.
add_library(msc_syllables STATIC
  "${CMAKE_CURRENT_LIST_DIR}/jyutping.cpp"
  "${CMAKE_CURRENT_LIST_DIR}/pinyin.cpp"
)
add_library(Msc::syllables ALIAS msc_syllables)
target_include_directories(msc_syllables PUBLIC "${PROJECT_SOURCE_DIR}/platform/speech-engine")
target_link_libraries(msc_syllables PRIVATE Msc::script Sorvelin::warnings)

if(SORVELIN_BUILD_TESTS)
  sorvelin_add_test(msc_syllables_test
    SOURCES "${CMAKE_CURRENT_LIST_DIR}/tests/syllables_test.cpp"
    LIBRARIES Msc::syllables
    LABELS speech-engine)
endif()
