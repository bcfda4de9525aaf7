# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (posix threads).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(ZORKAN_MINGW x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${ZORKAN_MINGW}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZORKAN_MINGW}-g++-posix)
set(CMAKE_RC_COMPILER ${ZORKAN_MINGW}-windres)

# Look for libraries and headers only in the Windows sysroot (and in the Qt
# built for it, which the caller adds to CMAKE_PREFIX_PATH); programs are the
# host's.
set(CMAKE_FIND_ROOT_PATH /usr/${ZORKAN_MINGW})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The Qt built for Windows (scripts/windows.d/qt) lives outside the sysroot.
if(ZORKAN_QT_PREFIX)
  list(APPEND CMAKE_FIND_ROOT_PATH ${ZORKAN_QT_PREFIX})
  list(APPEND CMAKE_PREFIX_PATH ${ZORKAN_QT_PREFIX})
endif()
