# Writes the header that names the build (FUDBAL_BUILD): the source's
# commit from git describe, "release" outside a checkout. Run at every
# build, not at configure time, so that a commit made since the last
# configure is the build's name; the header is written only when the name
# changed, so that an unchanged build compiles nothing again.
#   cmake -DSOURCE_DIR=... -DOUTPUT=.../build_identity.h -P build_identity.cmake
execute_process(COMMAND git describe --always --dirty --abbrev=12 WORKING_DIRECTORY ${SOURCE_DIR}
  OUTPUT_VARIABLE build OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
if(failed OR NOT build)
  set(build "release")
endif()
set(text "// Made by packaging/build_identity.cmake at build time.\n#pragma once\n#define FUDBAL_BUILD \"${build}\"\n")
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
endif()
if(NOT old STREQUAL text)
  file(WRITE ${OUTPUT} "${text}")
endif()
