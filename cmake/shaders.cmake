# GLSL embedded at build time. A library keeps its shaders as files in its folder's shaders/
# (.vert and .frag stages, .glsl parts); tw_shaders embeds them into the library as string
# constants, so nothing is read from disk at run time.
#
# tw_shaders(TARGET NAMESPACE <C++ namespace> FILES shaders/<file> ...)
# Generates "<folder>/shader_sources.h" (in the build tree, on TARGET's public include path):
# one std::string_view per listed file, named from the file name: "sprite.vert" gives
# kSpriteVertex, "image_scroll.frag" kImageScrollFragment, "vertex_inputs.glsl" kVertexInputs.
# A line `#include "<path from the project root>"` in a file is replaced by that file's text
# (itself expanded), at build time; a file may include only files of its own layer or a lower
# one, and editing an included file embeds again.
function(tw_shaders target)
  cmake_parse_arguments(ARG "" "NAMESPACE" "FILES" ${ARGN})
  if(NOT ARG_NAMESPACE OR NOT ARG_FILES)
    message(FATAL_ERROR "tw_shaders(${target}) needs NAMESPACE and FILES")
  endif()
  file(RELATIVE_PATH folder "${PROJECT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}")
  set(out "${PROJECT_BINARY_DIR}/generated/${folder}")
  set(files "")
  set(depends "")
  foreach(file IN LISTS ARG_FILES)
    list(APPEND files "${folder}/${file}")
    list(APPEND depends "${CMAKE_CURRENT_SOURCE_DIR}/${file}")
  endforeach()
  # One argument: a list would be split into several on the command line.
  string(JOIN "|" joined ${files})
  add_custom_command(
    OUTPUT "${out}/shader_sources.h" "${out}/shader_sources.cpp"
    COMMAND "${CMAKE_COMMAND}" "-DROOT=${PROJECT_SOURCE_DIR}" "-DOWNER=${folder}" "-DFILES=${joined}"
            "-DNAMESPACE=${ARG_NAMESPACE}" "-DOUT=${out}" -P "${PROJECT_SOURCE_DIR}/cmake/embed_shaders.cmake"
    DEPENDS ${depends} "${PROJECT_SOURCE_DIR}/cmake/embed_shaders.cmake" "${PROJECT_SOURCE_DIR}/cmake/layers.cmake"
    DEPFILE "${out}/shader_sources.d"
    COMMENT "Embedding the shaders of ${folder}"
    VERBATIM)
  target_sources(${target} PRIVATE "${out}/shader_sources.cpp" "${out}/shader_sources.h")
  target_include_directories(${target} PUBLIC "${PROJECT_BINARY_DIR}/generated")
endfunction()
