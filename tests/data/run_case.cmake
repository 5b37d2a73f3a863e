# Runs rosterix-data on the base settings plus one case's files.
#   EXPECT=success    the build must succeed and write every output
#   EXPECT=unchanged  a second build with the same sources must leave the
#                     outputs untouched
#   EXPECT=<regex>    the build must fail, write nothing, and report a
#                     message matching the regex
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/data/catalogue ${WORK}/data/help)
# COPY_FILE always copies (file(COPY) skips a file whose time stamp matches).
file(COPY_FILE ${BASE}/settings.txt ${WORK}/data/settings.txt)
if(IS_DIRECTORY ${CASE})
  file(GLOB_RECURSE case_files RELATIVE ${CASE} ${CASE}/*)
  foreach(f ${case_files})
    get_filename_component(dir ${WORK}/data/${f} DIRECTORY)
    file(MAKE_DIRECTORY ${dir})
    file(COPY_FILE ${CASE}/${f} ${WORK}/data/${f})
  endforeach()
endif()
set(OUTPUTS ROSTERIX.TXT ROSTERIX.HLP ROSTERIX.SYS catalogue_sum.h shipped_files.cpp
  sheet_templates.cpp)

function(build)
  execute_process(COMMAND ${BUILDER} ${WORK}/data ${WORK}/out
    RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_VARIABLE out)
  set(rc ${rc} PARENT_SCOPE)
  set(err ${err} PARENT_SCOPE)
endfunction()

build()
if(EXPECT STREQUAL "success" OR EXPECT STREQUAL "unchanged")
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "expected success, got ${rc}:\n${err}")
  endif()
  foreach(f ${OUTPUTS})
    if(NOT EXISTS ${WORK}/out/${f})
      message(FATAL_ERROR "${f} was not written")
    endif()
  endforeach()
  if(EXPECT STREQUAL "unchanged")
    foreach(f ${OUTPUTS})
      execute_process(COMMAND touch -d "2001-02-03 04:05:06" ${WORK}/out/${f})
    endforeach()
    build()
    foreach(f ${OUTPUTS})
      file(TIMESTAMP ${WORK}/out/${f} stamp "%Y-%m-%d" UTC)
      if(NOT stamp MATCHES "^2001-02-0")
        message(FATAL_ERROR "${f} was rewritten although its bytes did not change")
      endif()
    endforeach()
  endif()
  return()
endif()

if(rc EQUAL 0)
  message(FATAL_ERROR "expected a failure matching '${EXPECT}', but the build succeeded")
endif()
if(NOT err MATCHES "${EXPECT}")
  message(FATAL_ERROR "expected a message matching '${EXPECT}', got:\n${err}")
endif()
foreach(f ${OUTPUTS})
  if(EXISTS ${WORK}/out/${f})
    message(FATAL_ERROR "${f} was written although the sources are faulty")
  endif()
endforeach()
