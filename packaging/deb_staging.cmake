# Run by CPack on the staged files of the Debian package, before they are
# packed: adds the copyright file and the changelog, and compresses the
# changelog and the manual pages as Debian keeps them.
set(root "${CPACK_TEMPORARY_DIRECTORY}${CPACK_FUDBAL_PREFIX}")
set(doc "${root}/share/doc/fudbal")

# gzip -9n: the most compression, no name or time in the file, so that the
# same source gives the same bytes.
function(fudbal_gzip from to)
  execute_process(COMMAND "${CPACK_FUDBAL_GZIP}" -9n -c "${from}" OUTPUT_FILE "${to}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip ${from}: ${failed}")
  endif()
endfunction()

file(MAKE_DIRECTORY "${doc}")
file(COPY_FILE "${CPACK_FUDBAL_COPYRIGHT}" "${doc}/copyright")
fudbal_gzip("${CPACK_FUDBAL_CHANGELOG}" "${doc}/changelog.gz")
foreach(manual IN LISTS CPACK_FUDBAL_MANUALS)
  fudbal_gzip("${root}/${manual}" "${root}/${manual}.gz")
  file(REMOVE "${root}/${manual}")
endforeach()
