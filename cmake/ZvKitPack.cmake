# Makes the kit zip and its checksum file (cmake/ZvKit.cmake runs it):
#   cmake -DKIT_ZIP=<zip> -DKIT_TOP=<folder> -DKIT_FILES=<file|file|...>
#         -DKIT_PROGRAMS=<exe|exe|...> -DKIT_STRIP=<strip> -DKIT_SYMBOLS=<folder>
#         -P ZvKitPack.cmake
# The files lie in one top folder of the zip, in the order given, so that
# unpacking "here" does not scatter them; the programs among them are
# stripped, and their unstripped forms are kept in KIT_SYMBOLS. The checksum
# file is <zip>.sha256, one line in sha256sum's format. Nothing is left
# half-made: the zip is written under another name and renamed once complete.
cmake_minimum_required(VERSION 3.25)
get_filename_component(folder ${KIT_ZIP} DIRECTORY)
get_filename_component(zip_name ${KIT_ZIP} NAME)
set(staging ${folder}/kit-staging)
file(REMOVE ${KIT_ZIP} ${KIT_ZIP}.sha256)
file(REMOVE_RECURSE ${staging} ${KIT_SYMBOLS})
file(MAKE_DIRECTORY ${staging}/${KIT_TOP} ${KIT_SYMBOLS})
string(REPLACE "|" ";" files "${KIT_FILES}")
string(REPLACE "|" ";" programs "${KIT_PROGRAMS}")
foreach(file IN LISTS files)
  if(NOT EXISTS ${file})
    message(FATAL_ERROR "The kit needs ${file}; the archiver comes from tools/install-deps.sh")
  endif()
  file(COPY ${file} DESTINATION ${staging}/${KIT_TOP})
  get_filename_component(name ${file} NAME)
  if(file IN_LIST programs)
    file(COPY ${file} DESTINATION ${KIT_SYMBOLS})
    execute_process(COMMAND ${KIT_STRIP} --strip-all ${staging}/${KIT_TOP}/${name}
                    RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "Could not strip ${name}")
    endif()
  endif()
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${KIT_ZIP}.part --format=zip -- ${KIT_TOP}
                WORKING_DIRECTORY ${staging} RESULT_VARIABLE failed)
if(failed)
  file(REMOVE ${KIT_ZIP}.part)
  message(FATAL_ERROR "Could not make ${KIT_ZIP}")
endif()
file(RENAME ${KIT_ZIP}.part ${KIT_ZIP})
file(SHA256 ${KIT_ZIP} hash)
file(WRITE ${KIT_ZIP}.sha256 "${hash}  ${zip_name}\n")
file(REMOVE_RECURSE ${staging})
