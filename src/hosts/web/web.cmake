# The game as a web page, built by Emscripten's CMake (emcmake): the game's
# libraries, the run layer without the PNG writer (the page takes its
# snapshots from the canvas) and the browser host, linked into fudbal.js
# and fudbal.wasm; the data files that the native build's tools made
# (FUDBAL_WEB_DATA) are packed beside them as fudbal.data. The page's own
# files come from web/. Everything lands in site/ of the build folder.
set(FUDBAL_WEB_DATA "" CACHE PATH "The data folder of a native build (its tools make the files)")
if(NOT EXISTS "${FUDBAL_WEB_DATA}/ZAMBRO.SFT")
  message(FATAL_ERROR "FUDBAL_WEB_DATA must name a native build's data folder (make web does)")
endif()
set(FUDBAL_SITE ${CMAKE_BINARY_DIR}/site)
# Where Emscripten puts the page's program before the site is made.
set(FUDBAL_PROGRAM_OUT ${CMAKE_BINARY_DIR}/program)

# The game throws to end a run (a run-time error, the end of a script), so
# exceptions are caught.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

fudbal_library(fudbal_run DIRS hosts/run EXCLUDE hosts/run/png_writer.cpp
  DEPS fudbal_sound fudbal_scanout fudbal_pc)
fudbal_library(fudbal_web DIRS hosts/web
  DEPS fudbal_run fudbal_sound fudbal_scanout fudbal_pc)

# The network game, for the page to join or watch a native host over its
# WebSocket (net/make_link_web.cpp), or to host, join or watch through a
# relay (net/relay_socket_web.cpp): everything but ENet's transport, the
# servers and the machine's own name lookups. libsodium is Debian's, built by
# Emscripten (packaging/web/build_libsodium.sh, run by make web). Without
# it (the test that only compares node's traces) the page has no network
# game and says so; node's program never has one.
set(FUDBAL_WEB_LIBRARIES "" CACHE PATH "Where packaging/web/build_libsodium.sh built libsodium (make web does)")
if(EXISTS "${FUDBAL_WEB_LIBRARIES}/lib/libsodium.a")
  add_library(fudbal_web_sodium STATIC IMPORTED)
  set_target_properties(fudbal_web_sodium PROPERTIES IMPORTED_LOCATION ${FUDBAL_WEB_LIBRARIES}/lib/libsodium.a
    INTERFACE_INCLUDE_DIRECTORIES ${FUDBAL_WEB_LIBRARIES}/include)
  fudbal_library(fudbal_net DIRS net
    EXCLUDE net/enet_link.cpp net/ipv6_bridge.cpp net/name_lookup.cpp net/host_links.cpp net/web_link.cpp
      net/web_server.cpp net/web_site.cpp net/relay.cpp net/relay_lws.cpp
    DEPS fudbal_run fudbal_pc fudbal_web_sodium)
elseif(FUDBAL_WEB_LIBRARIES)
  message(FATAL_ERROR "${FUDBAL_WEB_LIBRARIES} holds no libsodium: packaging/web/build_libsodium.sh builds it there")
else()
  message(STATUS "No FUDBAL_WEB_LIBRARIES: the page is built without the network game")
endif()

# The game's waits give the processor back through Asyncify, with room for
# the game's deepest stack at a wait.
set(FUDBAL_WEB_LINK -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 -sALLOW_MEMORY_GROWTH=1)
function(fudbal_web_program name)
  add_executable(${name} src/program/web_main.cpp)
  target_compile_options(${name} PRIVATE ${FUDBAL_WARNINGS})
  target_compile_definitions(${name} PRIVATE FUDBAL_VERSION="${PROJECT_VERSION}")
  target_include_directories(${name} PRIVATE ${CMAKE_BINARY_DIR}/generated)
  add_dependencies(${name} fudbal_build_identity)
  target_link_libraries(${name} PRIVATE fudbal_match fudbal_web)
  set_target_properties(${name} PROPERTIES SUFFIX ".js")
  target_link_options(${name} PRIVATE ${FUDBAL_WEB_LINK} ${ARGN})
endfunction()

# The page's program: started by the page, its data packed beside it.
fudbal_web_program(fudbal
  -sENVIRONMENT=web -sINVOKE_RUN=0 -sEXIT_RUNTIME=0
  -sEXPORTED_RUNTIME_METHODS=callMain,FS,stringToUTF8
  "SHELL:--preload-file ${FUDBAL_WEB_DATA}@/data" "SHELL:--exclude-file *.stamp")
set_target_properties(fudbal PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${FUDBAL_PROGRAM_OUT})
if(TARGET fudbal_net)
  target_link_libraries(fudbal PRIVATE fudbal_net)
  target_compile_definitions(fudbal PRIVATE FUDBAL_WEB_NETWORK)
endif()
# The same program run by node on this machine's files, with a page that
# shows nothing (web/node-page.js): the browser build's trace checked
# against the native one without a browser.
fudbal_web_program(fudbal_node
  -sENVIRONMENT=node -sNODERAWFS=1 -sSINGLE_FILE=1 -sEXIT_RUNTIME=1
  "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/node-page.js")
set_property(TARGET fudbal_node PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/web/node-page.js)
set_property(TARGET fudbal PROPERTY LINK_DEPENDS ${FUDBAL_WEB_DATA}/ZAMBRO.SFT ${FUDBAL_WEB_DATA}/pitches.stamp)

# The site: the program's files and the page's (web/), with their
# contents' hashes in their names (make_site.cmake), made again whenever
# either changes.
set(FUDBAL_PAGE_FILES index.html fudbal-page.js fudbal-games.js fudbal-touch.js fudbal-net.js fudbal-audio.js fudbal-icon.svg
  fudbal-sw.js fudbal.webmanifest)
list(TRANSFORM FUDBAL_PAGE_FILES PREPEND ${CMAKE_SOURCE_DIR}/web/ OUTPUT_VARIABLE page_inputs)
add_custom_command(OUTPUT ${FUDBAL_SITE}/index.html
  COMMAND ${CMAKE_COMMAND} -E make_directory ${FUDBAL_SITE}
  COMMAND ${CMAKE_COMMAND} -DPROGRAM=${FUDBAL_PROGRAM_OUT} -DPAGE=${CMAKE_SOURCE_DIR}/web -DSITE=${FUDBAL_SITE}
    -P ${CMAKE_CURRENT_LIST_DIR}/make_site.cmake
  DEPENDS fudbal ${page_inputs} ${CMAKE_CURRENT_LIST_DIR}/make_site.cmake VERBATIM)
add_custom_target(fudbal_site ALL DEPENDS ${FUDBAL_SITE}/index.html)
