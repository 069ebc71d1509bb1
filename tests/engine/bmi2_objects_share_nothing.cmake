# Fails when an object of the engine's bmi2 build defines a weak symbol
# outside its namespace bmi2. The linker keeps one copy of each weak symbol
# (an inline function or a template that was not inlined) for the whole
# program: had it kept this build's copy, code built for BMI2 and AVX2 would
# run on every processor. Called as
#   cmake -DNM=<nm> -DOBJECTS=<object>|<object>... -P bmi2_objects_share_nothing.cmake
string(REPLACE "|" ";" objects "${OBJECTS}")
if(NOT objects)
  message(FATAL_ERROR "no objects to check")
endif()
set(shared "")
foreach(object IN LISTS objects)
  execute_process(COMMAND "${NM}" -C --defined-only "${object}"
                  OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} failed on ${object}")
  endif()
  string(REPLACE "\n" ";" lines "${symbols}")
  foreach(line IN LISTS lines)
    # Weak (W, V) and unique global (u) symbols.
    if(line MATCHES "^[0-9a-fA-F]* [WVu] " AND NOT line MATCHES "::bmi2::")
      string(APPEND shared "\n  ${line}")
    endif()
  endforeach()
endforeach()
if(shared)
  message(FATAL_ERROR "The bmi2 build defines symbols that the baseline build may share:${shared}")
endif()
message(STATUS "checked: ${objects}")
