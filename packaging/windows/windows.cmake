# The Windows build (packaging/windows/toolchain.cmake, the libraries of
# build_libraries.sh in FUDBAL_WINDOWS_LIBRARIES): two programs, as on
# Linux, but the other way round in name. fudbal.exe is the window program
# and a Windows program without a console, so that a game started from the
# desktop opens no console window; it plays headless too. fudbal-console.exe
# is the console program, for headless runs and scripts, whose messages a
# console shows and whose end the console waits for; it hands a windowed
# run to fudbal.exe and waits for it. Both are linked statically: no DLL
# goes with them. The data files and the icon are the native build's
# (FUDBAL_NATIVE_BUILD), whose tools make them.
set(FUDBAL_NATIVE_BUILD "" CACHE PATH "A native build folder whose tools made the data files and the icon")
foreach(made IN ITEMS data/ZAMBRO.SFT generated/window_icon.inc generated/fudbal.ico)
  if(NOT EXISTS "${FUDBAL_NATIVE_BUILD}/${made}")
    message(FATAL_ERROR "FUDBAL_NATIVE_BUILD must name a built native build folder (make windows does): no ${made}")
  endif()
endforeach()

target_sources(fudbal_sdl PRIVATE ${FUDBAL_NATIVE_BUILD}/generated/window_icon.inc)
target_include_directories(fudbal_sdl PRIVATE ${FUDBAL_NATIVE_BUILD}/generated)
# This machine's address comes from its network adapters.
target_link_libraries(fudbal_net PRIVATE iphlpapi)
# The programs have their own main(); SDL's would take its place.
target_compile_definitions(fudbal_sdl PUBLIC SDL_MAIN_HANDLED)

set_target_properties(fudbal PROPERTIES OUTPUT_NAME fudbal-console)
set_target_properties(fudbal_window PROPERTIES OUTPUT_NAME fudbal WIN32_EXECUTABLE ON)
string(REPLACE "." "," FUDBAL_RC_VERSION "${PROJECT_VERSION},0")
set(FUDBAL_RC_VERSION_DOTS "${PROJECT_VERSION}.0")
set(FUDBAL_ICO ${FUDBAL_NATIVE_BUILD}/generated/fudbal.ico)
set(FUDBAL_MANIFEST ${CMAKE_BINARY_DIR}/fudbal.manifest)
configure_file(${CMAKE_CURRENT_LIST_DIR}/fudbal.manifest ${FUDBAL_MANIFEST} @ONLY)
foreach(program IN ITEMS fudbal fudbal_window)
  get_target_property(FUDBAL_RC_NAME ${program} OUTPUT_NAME)
  if(program STREQUAL "fudbal")
    set(FUDBAL_RC_DESCRIPTION "fudbal, a football match (console program)")
  else()
    set(FUDBAL_RC_DESCRIPTION "fudbal, a football match")
  endif()
  configure_file(${CMAKE_CURRENT_LIST_DIR}/fudbal.rc.in ${CMAKE_BINARY_DIR}/${FUDBAL_RC_NAME}.rc @ONLY)
  target_sources(${program} PRIVATE ${CMAKE_BINARY_DIR}/${FUDBAL_RC_NAME}.rc)
  target_link_options(${program} PRIVATE -static)
endforeach()
set_source_files_properties(${CMAKE_BINARY_DIR}/fudbal.rc ${CMAKE_BINARY_DIR}/fudbal-console.rc PROPERTIES
  OBJECT_DEPENDS "${FUDBAL_ICO};${FUDBAL_MANIFEST}")

# The zip: the programs, the data folder, README.txt, the licences.
set(FUDBAL_LICENCES "${FUDBAL_WINDOWS_LIBRARIES}/licences" CACHE PATH "The licence texts of the libraries linked in")
install(TARGETS fudbal fudbal_window RUNTIME DESTINATION .)
install(DIRECTORY ${FUDBAL_NATIVE_BUILD}/data/ DESTINATION data FILES_MATCHING PATTERN "*.SFT" PATTERN "*.TER")
configure_file(${CMAKE_CURRENT_LIST_DIR}/README.txt.in ${CMAKE_BINARY_DIR}/README.txt @ONLY NEWLINE_STYLE CRLF)
install(FILES ${CMAKE_BINARY_DIR}/README.txt DESTINATION .)
install(DIRECTORY ${FUDBAL_LICENCES}/ DESTINATION licences)
# The game's own terms, and those of the compiler's run-time linked in: the
# C and C++ libraries and the threads of mingw-w64 and GCC.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/copyright DESTINATION licences RENAME fudbal.txt)
foreach(runtime IN ITEMS mingw-w64-x86-64-dev gcc-mingw-w64-base)
  if(EXISTS /usr/share/doc/${runtime}/copyright)
    install(FILES /usr/share/doc/${runtime}/copyright DESTINATION licences RENAME ${runtime}.txt)
  endif()
endforeach()
set(CPACK_GENERATOR ZIP)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_FILE_NAME fudbal-${PROJECT_VERSION}-windows-x86_64)
set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR})
include(CPack)
