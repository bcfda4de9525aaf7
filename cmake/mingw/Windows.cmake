# The Windows build (cross-built with mingw-w64, see toolchain.cmake): what
# the Linux build takes from the host's packages is made here for Windows.

# Of the benchmarks, only zorkan-switch-bench builds here (see bench/).

# zlib linked into the programs, so that no zlib1.dll is needed.
set(ZLIB_USE_STATIC_LIBS ON)

# Header-only libraries of the host (nlohmann-json, stb), seen through a
# folder of their own: adding the host's /usr/include would hide the
# Windows system headers.
set(host_headers ${CMAKE_BINARY_DIR}/host-headers)
file(MAKE_DIRECTORY ${host_headers})
foreach(dir nlohmann stb)
  file(CREATE_LINK /usr/include/${dir} ${host_headers}/${dir} SYMBOLIC)
endforeach()
include_directories(SYSTEM ${host_headers})
file(WRITE ${CMAKE_BINARY_DIR}/host-cmake/nlohmann_jsonConfig.cmake
     "add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)\n")
set(nlohmann_json_DIR ${CMAKE_BINARY_DIR}/host-cmake CACHE PATH "" FORCE)

# GoogleTest from Debian's source, built for Windows.
if(ZORKAN_TESTS)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  if(NOT TARGET GTest::gtest)  # newer GoogleTest names them itself
    add_library(GTest::gtest ALIAS gtest)
    add_library(GTest::gtest_main ALIAS gtest_main)
  endif()
endif()
