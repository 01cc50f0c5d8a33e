# How every target of ours is declared, so that the build itself keeps the layers:
#
# - Sources are listed by name in the folder's CMakeLists.txt, never globbed: a new file is a
#   line in the list.
# - No global include_directories. A folder's headers are reached through an include root of
#   its own in the build tree (build/.../include/<folder>/<path> is a link to the folder), which
#   a target gets only by linking the folder's library. So "engine/physics/x.h" is found from
#   engine/nav only if engine/nav links throng_physics; otherwise the build fails.
# - Libraries (Box2D, Detour, SDL, ImGui, epoxy, stb, curl, json, pugixml) link PRIVATE to the
#   one engine folder that wraps them (curl is opened there at the first transfer instead); PUBLIC only where a public header of the folder really
#   shows the library's types. Their headers sit in the system's include folders, where every
#   compiler finds them, so each target also gets "guards" (same-named headers that stop the
#   build with a message) for every library it does not link itself: a game/ file that
#   includes <box2d/box2d.h> fails to build.
# - Warnings are errors in every target of ours (throng_strict); third-party sources built
#   inside a target (the ImGui backend in engine/ui) are compiled with -w.
#
# A new engine folder: engine/<name>/CMakeLists.txt with
#   throng_engine_module(NAME <name> SOURCES a.cpp b.cpp
#                        PUBLIC_DEPS throng_core          # whose headers its own headers include
#                        PRIVATE_DEPS <library targets>)  # what only its sources include
# and a line add_subdirectory(<name>) in engine/CMakeLists.txt (before the folders that use it).
# Other targets: throng_include_root(<target> <folder> <link name>), throng_strict(<target>),
# throng_guard_libraries(<target> [ALLOW <library targets>...]) and
# throng_check_listed(<target> <folder>) (configuring fails on a .cpp file left out of a list).
# scripts/check-layers.sh proves the rules hold.

# Makes `link` (a path below the build's include folder) point at `folder`, and gives `target`
# that include root (PUBLIC, or INTERFACE for a header-only target).
function(throng_include_root target folder link)
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  get_filename_component(parent ${root}/${link} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${folder} ${root}/${link} SYMBOLIC)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()

# Stops the configuration when a .cpp file under `folder` is in no SOURCES list of `target` (or
# of the further targets named after the folder): with listed sources, a file left out (say, by
# a merge) would otherwise silently not be built.
function(throng_check_listed target folder)
  set(absolute)
  foreach(t ${target} ${ARGN})
    get_target_property(listed ${t} SOURCES)
    foreach(f ${listed})
      get_filename_component(a ${f} ABSOLUTE BASE_DIR ${folder})
      list(APPEND absolute ${a})
    endforeach()
  endforeach()
  file(GLOB_RECURSE present ${folder}/*.cpp)
  foreach(f ${present})
    get_filename_component(dir ${f} DIRECTORY)
    if(NOT dir STREQUAL folder AND EXISTS ${dir}/CMakeLists.txt)
      continue()  # a folder with a library of its own
    endif()
    if(NOT f IN_LIST absolute)
      file(RELATIVE_PATH shown ${CMAKE_SOURCE_DIR} ${f})
      message(FATAL_ERROR "${shown} is not listed in the sources of ${target}: add it to the list in its CMakeLists.txt")
    endif()
  endforeach()
endfunction()

# Warnings as errors for one of our targets.
function(throng_strict target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter -Werror)
endfunction()

# Guards against the library headers a target does not link: every library in
# THRONG_GUARDED_LIBRARIES (ThrongLibraries.cmake) except those in ALLOW.
function(throng_guard_libraries target)
  cmake_parse_arguments(G "" "" "ALLOW" ${ARGN})
  foreach(lib ${THRONG_GUARDED_LIBRARIES})
    if(NOT lib IN_LIST G_ALLOW)
      string(MAKE_C_IDENTIFIER ${lib} id)
      target_include_directories(${target} BEFORE PRIVATE ${CMAKE_BINARY_DIR}/layer-guards/${id})
    endif()
  endforeach()
endfunction()

# throng_engine_module(NAME <name> [PATH <path>] SOURCES <files>... [PUBLIC_DEPS <targets>...]
#                      [PRIVATE_DEPS <targets>...]): one engine folder, one library throng_<name>,
# its headers included as "<path>/x.h" (default engine/<name>).
function(throng_engine_module)
  cmake_parse_arguments(M "" "NAME;PATH" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS;DEPS" ${ARGN})
  if(NOT M_PATH)
    set(M_PATH engine/${M_NAME})
  endif()
  if(M_DEPS)
    message(FATAL_ERROR "throng_engine_module(${M_NAME}): DEPS is gone; list SOURCES, and split DEPS into "
                        "PUBLIC_DEPS (what its headers include) and PRIVATE_DEPS (what only its sources use)")
  endif()
  set(target throng_${M_NAME})
  if(M_SOURCES)
    add_library(${target} STATIC ${M_SOURCES})
    target_link_libraries(${target} PUBLIC ${M_PUBLIC_DEPS} PRIVATE ${M_PRIVATE_DEPS})
    throng_strict(${target})
    throng_guard_libraries(${target} ALLOW ${M_PUBLIC_DEPS} ${M_PRIVATE_DEPS})
    throng_check_listed(${target} ${CMAKE_CURRENT_SOURCE_DIR})
  else()
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE ${M_PUBLIC_DEPS})
  endif()
  throng_include_root(${target} ${CMAKE_CURRENT_SOURCE_DIR} ${M_PATH})
endfunction()
