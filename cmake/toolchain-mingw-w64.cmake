# Cross-building for Windows x64 with Debian's mingw-w64 compiler (packages
# g++-mingw-w64-x86-64-posix and mingw-w64).  Use it as
#
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-w64.cmake
#
# or simply scripts/build-windows.  The "-posix" compiler is the one whose C++
# library has std::mutex and std::thread (the test framework needs them); its
# threads come from winpthread, so the programs are linked with -static: with
# only -static-libstdc++ -static-libgcc they would still import
# libwinpthread-1.dll.  Linked so, a program imports nothing but the system's
# own DLLs.
#
# long double under this compiler is the x87 80-bit format, as on x86-64 Linux;
# never build with a compiler whose long double is a plain double.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(BIMIX_MINGW_PREFIX x86_64-w64-mingw32)
find_program(CMAKE_CXX_COMPILER NAMES ${BIMIX_MINGW_PREFIX}-g++-posix REQUIRED)
find_program(CMAKE_C_COMPILER NAMES ${BIMIX_MINGW_PREFIX}-gcc-posix REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${BIMIX_MINGW_PREFIX}-windres REQUIRED)

set(CMAKE_FIND_ROOT_PATH /usr/${BIMIX_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Every program, the tests included, is one self-contained .exe.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
