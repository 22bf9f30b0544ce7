# zv_shipped_program(<target> DESCRIPTION <text> [SOURCES <files...> LIBS <libs...>])
# Marks a program the kit ships. With SOURCES it also makes the target (a
# second build of the same sources under another name). On the Windows builds
# the program gets its version resource and application manifest (kit/) and
# on 32 bits is made loadable by Windows XP SP3: subsystem version 5.01, set
# here so that no toolchain change can raise it, and the project's own
# GetTickCount64 import slot. The import check (cmake/ZvKit.cmake) keeps it so.
# DESCRIPTION is the Portuguese FileDescription.
set(ZV_KIT_PRODUCT "Kit de Suporte Zelvo")
set(ZV_KIT_COPYRIGHT "Copyright (C) 2026 Kit de Suporte Zelvo")
set_property(GLOBAL PROPERTY ZV_SHIPPED_PROGRAMS "")

if(WIN32)
  enable_language(RC)
endif()

function(zv_shipped_program target)
  cmake_parse_arguments(ARG "" "DESCRIPTION" "SOURCES;LIBS" ${ARGN})
  if(ARG_SOURCES)
    if(NOT WIN32)
      return()  # the other build serves only Windows XP
    endif()
    add_executable(${target} ${ARG_SOURCES})
    target_link_libraries(${target} PRIVATE ${ARG_LIBS})
  endif()
  if(NOT WIN32)
    return()
  endif()
  set_property(GLOBAL APPEND PROPERTY ZV_SHIPPED_PROGRAMS ${target})

  set(ZV_PROGRAM ${target})
  set(ZV_PROGRAM_DESCRIPTION "${ARG_DESCRIPTION}")
  set(ZV_VERSION_COMMAS "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
  set(ZV_VERSION_QUAD "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(ZV_MANIFEST_ARCH amd64)
  else()
    set(ZV_MANIFEST_ARCH x86)
  endif()
  set(resources ${CMAKE_CURRENT_BINARY_DIR}/${target}_resources)
  set(ZV_MANIFEST_FILE ${resources}/${target}.manifest)
  configure_file(${PROJECT_SOURCE_DIR}/kit/program.manifest.in ${ZV_MANIFEST_FILE} @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/kit/program.rc.in ${resources}/${target}.rc @ONLY)
  target_sources(${target} PRIVATE ${resources}/${target}.rc)
  # windres reads the manifest at build time: a change to it must rebuild.
  set_property(SOURCE ${resources}/${target}.rc APPEND PROPERTY OBJECT_DEPENDS ${ZV_MANIFEST_FILE})

  # What ships is the 32-bit build; the 64-bit one keeps the toolchain's defaults.
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    target_link_options(${target} PRIVATE
      -Wl,--major-subsystem-version,5,--minor-subsystem-version,1
      -Wl,--major-os-version,5,--minor-os-version,1)
    # An object of the program itself, so that the linker takes this slot
    # before it reaches kernel32's import library.
    target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/platform/win32/tick_count64_slot.cpp)
  endif()
endfunction()
