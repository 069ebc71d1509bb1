# Run by ctest: installs BUILD_DIR into WORK_DIR/prefix, checks what landed
# there, then configures, builds and runs the consumer project against it.
file(REMOVE_RECURSE ${WORK_DIR})
set(prefix ${WORK_DIR}/prefix)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "failed (${status}): ${ARGN}\n${out}\n${err}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} --config ${CONFIG})

set(expected include/gridwick/lib.hpp include/gridwick/cell.hpp lib/cmake/gridwick/gridwickConfig.cmake
             lib/cmake/gridwick/gridwickConfigVersion.cmake lib/cmake/gridwick/gridwickTargets.cmake)
if(WITH_SERVER)
  list(APPEND expected bin/gridwick)
endif()
list(APPEND expected bin/gridwick-solve)
foreach(file IN LISTS expected)
  if(NOT EXISTS ${prefix}/${file})
    # Some systems install libraries into lib64; the headers and programs have one place.
    string(REPLACE "lib/" "lib64/" other ${file})
    if(NOT EXISTS ${prefix}/${other})
      message(FATAL_ERROR "not installed: ${file}")
    endif()
  endif()
endforeach()
file(GLOB_RECURSE library ${prefix}/lib*/libgridwick_solver.a ${prefix}/lib*/gridwick_solver.lib)
if(NOT library)
  message(FATAL_ERROR "not installed: the static library gridwick_solver")
endif()

run(${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${WORK_DIR}/build -DCMAKE_PREFIX_PATH=${prefix}
    -DCMAKE_CXX_COMPILER=${CXX_COMPILER} -DCMAKE_BUILD_TYPE=Release)
run(${CMAKE_COMMAND} --build ${WORK_DIR}/build)
run(${WORK_DIR}/build/consumer)
string(STRIP "${output}" output)
set(solution "567381492984267315231954678348726951695418723172539864456872139813695247729143586")
if(NOT output STREQUAL solution)
  message(FATAL_ERROR "the consumer printed '${output}', expected '${solution}'")
endif()
message(STATUS "installed, found with find_package, linked and run")
