# SPDX-License-Identifier: GPL-3.0-or-later
# Run after a suite is built: writes the names of its test functions, one a
# line, to OUTPUT, as the suite itself reports them.
#   cmake -D SUITE=<executable> -D OUTPUT=<file> -P listfunctions.cmake
set(ENV{QT_QPA_PLATFORM} offscreen)
execute_process(COMMAND ${SUITE} -functions
    OUTPUT_VARIABLE listing RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${SUITE} -functions failed: ${result}")
endif()
string(REGEX REPLACE "\\(\\)" "" listing "${listing}")
file(WRITE ${OUTPUT} "${listing}")
