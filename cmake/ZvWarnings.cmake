# zv_warnings: the project's warning flags, linked by its own targets only
# (GoogleTest and other code from outside keep their own). Warnings are errors.
add_library(zv_warnings INTERFACE)
target_compile_options(zv_warnings INTERFACE -Wall -Wextra -Werror)
