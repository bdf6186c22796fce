# SPDX-License-Identifier: GPL-3.0-or-later
# Run after a suite is built: writes the names of its test functions, one a
# line, to OUTPUT, as the suite itself reports them. With ROWS set, a
# data-driven function is written once for each of its rows, as
# function:row, the argument that runs that row alone.
#   cmake -D SUITE=<executable> -D OUTPUT=<file> [-D ROWS=ON] -P listfunctions.cmake
set(ENV{QT_QPA_PLATFORM} offscreen)
if(ROWS)
    execute_process(COMMAND ${SUITE} -datatags
        OUTPUT_VARIABLE listing RESULT_VARIABLE result)
else()
    execute_process(COMMAND ${SUITE} -functions
        OUTPUT_VARIABLE listing RESULT_VARIABLE result)
endif()
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${SUITE} failed to list its tests: ${result}")
endif()
if(ROWS)
    # Each line is "Class function" or "Class function row".
    string(REGEX MATCHALL "[^\n]+" lines "${listing}")
    set(listing "")
    foreach(line IN LISTS lines)
        string(FIND "${line}" " " space)
        math(EXPR space "${space} + 1")
        string(SUBSTRING "${line}" ${space} -1 entry)
        string(FIND "${entry}" " " space)
        if(space GREATER -1)
            string(SUBSTRING "${entry}" 0 ${space} function)
            math(EXPR space "${space} + 1")
            string(SUBSTRING "${entry}" ${space} -1 row)
            set(entry "${function}:${row}")
        endif()
        string(APPEND listing "${entry}\n")
    endforeach()
else()
    string(REGEX REPLACE "\\(\\)" "" listing "${listing}")
endif()
file(WRITE ${OUTPUT} "${listing}")
