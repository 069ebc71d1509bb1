# gridwick_engine_testkit: the reference walk and the grid generator, shared
# by the engine tests and the benchmark.
include_guard(GLOBAL)

add_library(gridwick_engine_testkit STATIC
  ${CMAKE_CURRENT_LIST_DIR}/reference_walk.cpp
  ${CMAKE_CURRENT_LIST_DIR}/grid_generator.cpp)
target_include_directories(gridwick_engine_testkit PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(gridwick_engine_testkit PUBLIC gridwick::solver PRIVATE gridwick::options)
# The walk is exponential and unoptimised code takes it five times longer;
# optimise it even in a debug build so that the differential test stays quick.
if(NOT MSVC)
  target_compile_options(gridwick_engine_testkit PRIVATE $<$<CONFIG:Debug>:-O2>)
endif()
