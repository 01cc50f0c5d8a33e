# throng_engine_module(NAME <name> [DEPS <targets>...]): one engine folder, one library,
# built from every source file in the folder.
function(throng_engine_module)
  cmake_parse_arguments(M "" "NAME" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(sources)
    add_library(throng_${M_NAME} STATIC ${sources})
    target_link_libraries(throng_${M_NAME} PUBLIC ${M_DEPS})
  else()
    add_library(throng_${M_NAME} INTERFACE)
    target_link_libraries(throng_${M_NAME} INTERFACE ${M_DEPS})
  endif()
endfunction()
