# cmake -DFILE=<path> -P print_size.cmake: prints the file's name and size.
file(SIZE "${FILE}" bytes)
get_filename_component(name "${FILE}" NAME)
math(EXPR kib "${bytes} / 1024")
message(STATUS "${name}: ${bytes} bytes (${kib} KiB)")
