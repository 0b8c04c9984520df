# Windows, 64-bit, with Debian's mingw-w64 cross compiler (its POSIX-threads
# flavour, which std::thread and std::mutex need).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(FUDBAL_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${FUDBAL_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${FUDBAL_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${FUDBAL_MINGW}-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${FUDBAL_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The libraries built for it (build_libraries.sh), found by CMake and by
# pkg-config there alone.
if(FUDBAL_WINDOWS_LIBRARIES)
  list(APPEND CMAKE_FIND_ROOT_PATH ${FUDBAL_WINDOWS_LIBRARIES})
  set(ENV{PKG_CONFIG_LIBDIR} ${FUDBAL_WINDOWS_LIBRARIES}/lib/pkgconfig)
  set(ENV{PKG_CONFIG_PATH} "")
endif()
