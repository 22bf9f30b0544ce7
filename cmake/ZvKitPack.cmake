# Makes the kit zip and its checksum file (cmake/ZvKit.cmake runs it):
#   cmake -DKIT_ZIP=<zip> -DKIT_FILES=<file|file|...> -P ZvKitPack.cmake
# The files lie at the zip's root, in the order given; the checksum file is
# <zip>.sha256, one line in sha256sum's format. Nothing is left half-made: the
# zip is written under another name and renamed once complete.
cmake_minimum_required(VERSION 3.25)
get_filename_component(folder ${KIT_ZIP} DIRECTORY)
get_filename_component(zip_name ${KIT_ZIP} NAME)
set(staging ${folder}/kit-staging)
file(REMOVE ${KIT_ZIP} ${KIT_ZIP}.sha256)
file(REMOVE_RECURSE ${staging})
file(MAKE_DIRECTORY ${staging})
string(REPLACE "|" ";" files "${KIT_FILES}")
set(names)
foreach(file IN LISTS files)
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "The kit needs ${file}; the archiver comes from tools/install-deps.sh")
  endif()
  file(COPY ${file} DESTINATION ${staging})
  get_filename_component(name ${file} NAME)
  list(APPEND names ${name})
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${KIT_ZIP}.part --format=zip -- ${names}
                WORKING_DIRECTORY ${staging} RESULT_VARIABLE failed)
if(failed)
  file(REMOVE ${KIT_ZIP}.part)
  message(FATAL_ERROR "Could not make ${KIT_ZIP}")
endif()
file(RENAME ${KIT_ZIP}.part ${KIT_ZIP})
file(SHA256 ${KIT_ZIP} hash)
file(WRITE ${KIT_ZIP}.sha256 "${hash}  ${zip_name}\n")
file(REMOVE_RECURSE ${staging})
