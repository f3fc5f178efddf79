# QUORVANE_SOURCE_DATE_EPOCH: the time that the packages give their files,
# so that one commit always makes the same bytes. SOURCE_DATE_EPOCH when the
# caller sets it; else the time of the last commit; else, outside git (a
# source archive), the time of src/common/version.h as unpacked.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(QUORVANE_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
  find_program(GIT_EXECUTABLE git)
  if(GIT_EXECUTABLE)
    execute_process(COMMAND ${GIT_EXECUTABLE} -C ${CMAKE_SOURCE_DIR} log -1 --format=%ct
                    OUTPUT_VARIABLE QUORVANE_SOURCE_DATE_EPOCH OUTPUT_STRIP_TRAILING_WHITESPACE
                    ERROR_QUIET RESULT_VARIABLE git_result)
  endif()
  if(NOT git_result EQUAL 0 OR NOT QUORVANE_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    file(TIMESTAMP ${CMAKE_SOURCE_DIR}/src/common/version.h QUORVANE_SOURCE_DATE_EPOCH "%s" UTC)
  endif()
endif()
if(NOT QUORVANE_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
  message(FATAL_ERROR "SOURCE_DATE_EPOCH must be a number of seconds, not '${QUORVANE_SOURCE_DATE_EPOCH}'")
endif()
