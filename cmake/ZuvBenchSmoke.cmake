# Runs a benchmark program at smoke size, for CTest:
#
#   cmake -D PROGRAM=<benchmark program> -P ZuvBenchSmoke.cmake
#
# Of every benchmark family (the name before the first "/") it runs the one
# case whose arguments add up to the least, once, so that a crash in the
# benchmark, in the code it compares with or at exit fails the test while the
# run stays short. Fails when the program fails or lists no benchmark.

# Name segments that set how a case runs, not what it measures.
set(run_options "^(real_time|process_time|manual_time|iterations:|repeats:|threads:|min_time:|min_warmup_time:)")

execute_process(COMMAND "${PROGRAM}" --benchmark_list_tests=true
                OUTPUT_VARIABLE listing RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "listing the benchmarks failed: ${status}")
endif()

string(REPLACE "\n" ";" cases "${listing}")
set(families)
foreach(case IN LISTS cases)
  if(case STREQUAL "")
    continue()
  endif()
  string(REPLACE "/" ";" segments "${case}")
  list(POP_FRONT segments family)
  set(size 0)
  foreach(segment IN LISTS segments)
    if(segment MATCHES "${run_options}")
      continue()
    endif()
    # A named argument "name:value" counts its value.
    string(REGEX REPLACE "^[^:]*:" "" value "${segment}")
    if(value MATCHES "^-?[0-9]+$")
      math(EXPR size "${size} + ${value}")
    endif()
  endforeach()
  string(MAKE_C_IDENTIFIER "${family}" key)
  if(NOT DEFINED smallest_${key} OR size LESS smallest_size_${key})
    if(NOT DEFINED smallest_${key})
      list(APPEND families ${key})
    endif()
    set(smallest_${key} "${case}")
    set(smallest_size_${key} ${size})
  endif()
endforeach()
if(NOT families)
  message(FATAL_ERROR "the program lists no benchmark")
endif()

# One anchored alternative per chosen case, with the regular expression's
# special characters escaped.
set(alternatives)
foreach(key IN LISTS families)
  string(REGEX REPLACE "([][.^$|(){}*+?\\])" "\\\\\\1" escaped "${smallest_${key}}")
  list(APPEND alternatives "${escaped}")
endforeach()
list(JOIN alternatives "|" filter)

execute_process(COMMAND "${PROGRAM}" "--benchmark_filter=^(${filter})$" --benchmark_min_time=0
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the smoke run failed: ${status}")
endif()
