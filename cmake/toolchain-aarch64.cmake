# Cross-building for aarch64 Linux with Debian's cross compiler (package
# g++-aarch64-linux-gnu).  Use it as
#
#   cmake -S . -B build-aarch64 -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-aarch64.cmake
#
# or simply scripts/build-aarch64.  There is no x87 unit on this processor:
# the build takes the software 80-bit arithmetic (BIMIX_EXTENDED=software).
# Its programs and unit tests run here under qemu-user (package qemu-user),
# with the target's own libraries from /usr/aarch64-linux-gnu; CTest and the
# test discovery use it as the emulator.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(BIMIX_AARCH64_PREFIX aarch64-linux-gnu)
find_program(CMAKE_CXX_COMPILER NAMES ${BIMIX_AARCH64_PREFIX}-g++ REQUIRED)
find_program(CMAKE_C_COMPILER NAMES ${BIMIX_AARCH64_PREFIX}-gcc REQUIRED)

set(BIMIX_AARCH64_ROOT /usr/${BIMIX_AARCH64_PREFIX})
set(CMAKE_FIND_ROOT_PATH ${BIMIX_AARCH64_ROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

find_program(BIMIX_QEMU_AARCH64 NAMES qemu-aarch64)
if(BIMIX_QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${BIMIX_QEMU_AARCH64};-L;${BIMIX_AARCH64_ROOT})
else()
  message(STATUS "qemu-aarch64 not found: the aarch64 build's tests cannot run here")
endif()
