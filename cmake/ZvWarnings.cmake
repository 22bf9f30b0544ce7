# zv_warnings: the project's warning flags, linked by its own targets only
# (GoogleTest and other code from outside keep their own). Warnings are errors
# where ZV_WERROR is on: the presets set it, so the compilers CI and developers
# use keep the tree clean, while a build with another compiler, whose warnings
# nobody has seen yet, still builds.
option(ZV_WERROR "Treat the project's warnings as errors (the presets turn it on)" OFF)
add_library(zv_warnings INTERFACE)
target_compile_options(zv_warnings INTERFACE -Wall -Wextra -Wshadow -Wformat=2)
if(ZV_WERROR)
  target_compile_options(zv_warnings INTERFACE -Werror)
endif()
