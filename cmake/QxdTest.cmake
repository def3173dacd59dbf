# qxd_add_test(NAME [POSTGRES] SOURCES... LIBS ...): one Qt Test executable registered with
# CTest, run on the offscreen platform. With POSTGRES it is registered a second
# time as NAME_pg, on a throwaway PostgreSQL cluster instead of SQLite files.
function(qxd_add_test name)
  cmake_parse_arguments(T "POSTGRES" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE qxd_common_cfg Qt6::Test ${T_LIBS})
  # Tests read delivered files from the source tree; programs never do.
  target_compile_definitions(${name} PRIVATE QXD_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  set(environment "QT_QPA_PLATFORM=offscreen;QXD_SCHEMA_DIR=${CMAKE_SOURCE_DIR}/schema")
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${environment}" TIMEOUT 300)
  if(T_POSTGRES)
    add_test(NAME ${name}_pg COMMAND ${name})
    set_tests_properties(${name}_pg PROPERTIES ENVIRONMENT "${environment};QXD_TEST_POSTGRES=1" TIMEOUT 300)
  endif()
endfunction()
