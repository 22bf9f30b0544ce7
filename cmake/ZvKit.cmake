# The kit a technician downloads: ZelvoKit-<version>-win32.zip with the
# shipped 32-bit programs, the archiver they run, its licence, LEIA-ME.txt and
# the desk reader's thresholds (ZVLeitor.ini),
# and beside it the zip's SHA-256 in sha256sum's format. Made by the `kit`
# target, part of the windows build; its checks run in that build's tests.
# The 64-bit Windows build is for tests only and makes no kit.
if(NOT WIN32 OR NOT CMAKE_SIZEOF_VOID_P EQUAL 4)
  return()
endif()

set(ZV_KIT_NAME ZelvoKit-${PROJECT_VERSION}-win32)
set(ZV_KIT_ZIP ${CMAKE_BINARY_DIR}/${ZV_KIT_NAME}.zip)
set(ZV_KIT_7ZA ${PROJECT_SOURCE_DIR}/tools/vendor/node_modules/7zip-bin/win/ia32/7za.exe)
get_property(ZV_KIT_PROGRAMS GLOBAL PROPERTY ZV_SHIPPED_PROGRAMS)
set(ZV_KIT_FILES)
foreach(program IN LISTS ZV_KIT_PROGRAMS)
  list(APPEND ZV_KIT_FILES $<TARGET_FILE:${program}>)
endforeach()
list(APPEND ZV_KIT_FILES ${ZV_KIT_7ZA} ${PROJECT_SOURCE_DIR}/kit/7-Zip-Licenca.txt
     ${PROJECT_SOURCE_DIR}/kit/LEIA-ME.txt ${PROJECT_SOURCE_DIR}/kit/ZVLeitor.ini)
# The programs ship stripped; the unstripped ones stay beside the kit in
# <kit>-simbolos/, for reading a shop's crash at the desk.
set(ZV_KIT_SYMBOLS ${CMAKE_BINARY_DIR}/${ZV_KIT_NAME}-simbolos)
set(ZV_KIT_PROGRAM_FILES)
foreach(program IN LISTS ZV_KIT_PROGRAMS)
  list(APPEND ZV_KIT_PROGRAM_FILES $<TARGET_FILE:${program}>)
endforeach()
# The lists travel to the script in one argument each, without semicolons.
string(REPLACE ";" "|" ZV_KIT_FILE_ARGUMENT "${ZV_KIT_FILES}")
string(REPLACE ";" "|" ZV_KIT_PROGRAM_ARGUMENT "${ZV_KIT_PROGRAM_FILES}")
add_custom_command(OUTPUT ${ZV_KIT_ZIP} ${ZV_KIT_ZIP}.sha256
  COMMAND ${CMAKE_COMMAND} -DKIT_ZIP=${ZV_KIT_ZIP} -DKIT_TOP=ZelvoKit-${PROJECT_VERSION}
          "-DKIT_FILES=${ZV_KIT_FILE_ARGUMENT}" "-DKIT_PROGRAMS=${ZV_KIT_PROGRAM_ARGUMENT}"
          -DKIT_STRIP=${CMAKE_STRIP} -DKIT_SYMBOLS=${ZV_KIT_SYMBOLS}
          -P ${PROJECT_SOURCE_DIR}/cmake/ZvKitPack.cmake
  DEPENDS ${ZV_KIT_PROGRAMS} ${ZV_KIT_FILES} ${PROJECT_SOURCE_DIR}/cmake/ZvKitPack.cmake
  COMMENT "Making the kit ${ZV_KIT_NAME}.zip"
  VERBATIM)
add_custom_target(kit ALL DEPENDS ${ZV_KIT_ZIP})

# Every shipped program, and the archiver, loads on Windows XP SP3.
add_test(NAME kit_programs_load_on_xp
  COMMAND python3 ${PROJECT_SOURCE_DIR}/tests/kit/check_programs.py
          ${PROJECT_SOURCE_DIR}/kit/xp_imports.txt ${PROJECT_VERSION}
          ${ZV_KIT_PROGRAM_FILES} --others ${ZV_KIT_7ZA})

# The kit tried as a technician would, on a fresh sample machine (made by the
# Linux build's builder that ZV_SAMPLE_MACHINE names; not tried without one).
if(FAKETIME AND ZV_SAMPLE_MACHINE)
  add_test(NAME kit_as_technician
    COMMAND bash ${PROJECT_SOURCE_DIR}/tests/kit/kit_test.sh ${ZV_KIT_ZIP} ${ZV_SAMPLE_MACHINE}
            ${CMAKE_CROSSCOMPILING_EMULATOR})
  set_tests_properties(kit_as_technician PROPERTIES TIMEOUT 900 SKIP_RETURN_CODE 77)
endif()
