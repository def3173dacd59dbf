# qxd_add_test(NAME SOURCES... LIBS ...): one Qt Test executable registered with CTest,
# run on the offscreen platform.
function(qxd_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE qxd_common_cfg Qt6::Test ${T_LIBS})
  # Tests read delivered files from the source tree; programs never do.
  target_compile_definitions(${name} PRIVATE QXD_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QXD_SCHEMA_DIR=${CMAKE_SOURCE_DIR}/schema"
    TIMEOUT 300)
endfunction()
