# Checks the objects of the band board's build for BMI2 (see
# solver_library/CMakeLists.txt) and writes STAMP when they pass:
# - Every global symbol they define is in the namespace bmi2 (or is a
#   template of it). The linker keeps one copy of an inline function or a
#   template that was not inlined for the whole program: had it kept this
#   build's copy, code built for BMI2 and AVX2 would run on every processor.
# - With WINDOWS set, they use no 256-bit registers: 64-bit Windows does not
#   align the stack for them, and GCC's aligned spills of them fault there.
# Called as
#   cmake -DNM=<nm> -DOBJDUMP=<objdump> -DOBJECTS=<object>|<object>...
#         -DSTAMP=<file> [-DWINDOWS=ON] -P CheckBmi2Objects.cmake
string(REPLACE "|" ";" objects "${OBJECTS}")
if(NOT objects)
  message(FATAL_ERROR "no objects to check")
endif()
set(faults "")
foreach(object IN LISTS objects)
  execute_process(COMMAND "${NM}" -C --defined-only "${object}"
                  OUTPUT_VARIABLE symbols RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} failed on ${object}")
  endif()
  string(REPLACE "\n" ";" lines "${symbols}")
  foreach(line IN LISTS lines)
    # Global symbols have an upper-case type, and GNU's unique ones u.
    if(line MATCHES "^[0-9a-fA-F]* [A-Zu] " AND NOT line MATCHES "::bmi2::")
      string(APPEND faults "\n  ${object}: defines ${line}")
    endif()
  endforeach()
  if(NOT WINDOWS)
    continue()
  endif()
  execute_process(COMMAND "${OBJDUMP}" -d "${object}"
                  OUTPUT_VARIABLE code RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${OBJDUMP} failed on ${object}")
  endif()
  if(code MATCHES "%ymm[0-9]+")
    string(APPEND faults "\n  ${object}: uses ${CMAKE_MATCH_0}")
  endif()
endforeach()
if(faults)
  message(FATAL_ERROR "The band board's build for BMI2 must keep to itself:${faults}")
endif()
file(WRITE "${STAMP}" "checked\n")
