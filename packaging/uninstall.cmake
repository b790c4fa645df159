# Removes an installation of Sorvelin: every file that the installation put in place, then the
# run directory if nothing else is left in it.
#
#   cmake -P <prefix>/lib/sorvelin/uninstall.cmake       (the list kept in the run directory)
#   cmake -P uninstall.cmake -DMANIFEST=<file>            (any list of installed files)
#
# The build's `uninstall` target runs this with the build's install_manifest.txt: the files of the
# last `cmake --install` from that build.
if(NOT DEFINED MANIFEST)
  set(MANIFEST "${CMAKE_CURRENT_LIST_DIR}/install_manifest.txt")
endif()
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "Nothing to remove: the list of installed files, ${MANIFEST}, does not "
                      "exist. Install first, or name the list with -DMANIFEST=<file>.")
endif()

file(STRINGS "${MANIFEST}" installed_files)
set(run_directory "")
foreach(file IN LISTS installed_files)
  get_filename_component(name "${file}" NAME)
  if(name STREQUAL "sorvelin-say" OR name STREQUAL "sorvelin")
    get_filename_component(folder "${file}" DIRECTORY)
    # The run directory holds the programs themselves; the launchers of the same name lie in bin/.
    if(EXISTS "${folder}/msc.dll" OR EXISTS "${folder}/install_manifest.txt"
       OR folder MATCHES "/sorvelin$")
      set(run_directory "${folder}")
    endif()
  endif()
endforeach()

set(removed 0)
foreach(file IN LISTS installed_files)
  if(EXISTS "${file}" OR IS_SYMLINK "${file}")
    file(REMOVE "${file}")
    if(EXISTS "${file}" OR IS_SYMLINK "${file}")
      message(SEND_ERROR "Could not remove ${file}")
    else()
      math(EXPR removed "${removed} + 1")
    endif()
  endif()
endforeach()
message(STATUS "Removed ${removed} installed files")

# Folders inside the run directory first, deepest first, then the run directory itself; only
# empty ones go, so files the program or the user left there (a saved speech file) are kept.
if(run_directory AND IS_DIRECTORY "${run_directory}")
  file(GLOB_RECURSE inner LIST_DIRECTORIES true "${run_directory}/*")
  list(SORT inner ORDER DESCENDING)
  foreach(entry IN LISTS inner ITEMS "${run_directory}")
    if(IS_DIRECTORY "${entry}" AND NOT IS_SYMLINK "${entry}")
      file(GLOB contents "${entry}/*" "${entry}/.*")
      if(NOT contents)
        file(REMOVE_RECURSE "${entry}")
      endif()
    endif()
  endforeach()
  if(IS_DIRECTORY "${run_directory}")
    file(GLOB left RELATIVE "${run_directory}" "${run_directory}/*")
    string(REPLACE ";" ", " left "${left}")
    message(STATUS "Kept ${run_directory}: it still holds files that were not installed: ${left}")
  endif()
endif()
