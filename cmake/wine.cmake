# Running the Windows build here: the programs and the tests run under wine,
# through the wrapper <build>/wine-run (made from cmake/wine-run.in), which
# CTest and the test discovery use as the emulator.
if(NOT (CMAKE_CROSSCOMPILING AND WIN32))
  return()
endif()
find_program(BIMIX_WINE NAMES wine)
if(NOT BIMIX_WINE)
  message(STATUS "wine not found: the Windows build's tests cannot run here")
  return()
endif()
find_program(BIMIX_WINEBOOT NAMES wineboot REQUIRED)
find_program(BIMIX_WINESERVER NAMES wineserver REQUIRED)
set(BIMIX_WINEPREFIX ${PROJECT_BINARY_DIR}/wineprefix)
configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.in ${PROJECT_BINARY_DIR}/wine-run
  @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
  WORLD_READ WORLD_EXECUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${PROJECT_BINARY_DIR}/wine-run)
