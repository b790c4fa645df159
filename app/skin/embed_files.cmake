# Writes a C++ source that holds files as constant byte arrays, byte for byte.
#
#   cmake -DOUTPUT=<file.cpp> -DHEADER=<header to include> -DNAMESPACE=<ns> -DTABLE=<name>
#         -DINPUTS=<file1|file2|...> -P embed_files.cmake
#
# The source defines `const EmbeddedBlock <TABLE>[]` in <NAMESPACE>, one entry per input in order,
# each entry's data a static array of that file's bytes (EmbeddedBlock comes from HEADER).
cmake_minimum_required(VERSION 3.25)

foreach(required OUTPUT HEADER NAMESPACE TABLE INPUTS)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "embed_files.cmake: ${required} is not set")
  endif()
endforeach()

set(arrays "")
set(entries "")
set(index 0)
# The inputs come separated by "|", which survives the command line unlike ";".
string(REPLACE "|" ";" inputs "${INPUTS}")
foreach(input IN LISTS inputs)
  file(READ "${input}" hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  # Sixteen bytes a line: "0xAB," each.
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
  string(REGEX REPLACE "((0x..,){16})" "\\1\n" bytes "${bytes}")
  get_filename_component(name "${input}" NAME)
  if(size EQUAL 0)
    # A zero-length array is not valid C++; an empty file still gets a one-byte array.
    set(bytes "0x00,")
  endif()
  string(APPEND arrays "// ${name}, ${size} bytes\nalignas(16) const unsigned char kBlock${index}[] = {\n${bytes}\n};\n\n")
  string(APPEND entries "    {kBlock${index}, ${size}},\n")
  math(EXPR index "${index} + 1")
endforeach()

set(content "// Written by embed_files.cmake from the files named below; do not edit.\n")
string(APPEND content "#include \"${HEADER}\"\n\nnamespace ${NAMESPACE} {\nnamespace {\n\n")
string(APPEND content "${arrays}}  // namespace\n\n")
string(APPEND content "extern const EmbeddedBlock ${TABLE}[] = {\n${entries}};\n\n}  // namespace ${NAMESPACE}\n")

# Rewrite only on change, so that an unchanged input does not force a rebuild.
set(temporary "${OUTPUT}.new")
file(WRITE "${temporary}" "${content}")
file(COPY_FILE "${temporary}" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${temporary}")
