# Builds the static libbimix for the Python package's meson build (meson.build):
#
#   cmake -DSOURCE=<tree> -DBUILD=<folder> -DOUTPUT=<libbimix.a> -P static_core.cmake
#
# configures the tree with CMake in BUILD (the library alone: no tests, no
# window, no module), builds bimix_static and copies it to OUTPUT.  So the
# package is built from the one build description of the core.
foreach(variable SOURCE BUILD OUTPUT)
  if(NOT DEFINED ${variable})
    message(FATAL_ERROR "static_core.cmake: -D${variable}=... is missing")
  endif()
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${BUILD} -G Ninja -DCMAKE_BUILD_TYPE=Release
    -DBIMIX_TESTS=OFF -DBIMIX_WINDOW=OFF -DBIMIX_PYTHON=OFF
  RESULT_VARIABLE configured OUTPUT_QUIET)
if(NOT configured EQUAL 0)
  message(FATAL_ERROR "static_core.cmake: configuring ${SOURCE} failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD} --target bimix_static RESULT_VARIABLE built)
if(NOT built EQUAL 0)
  message(FATAL_ERROR "static_core.cmake: building bimix_static failed")
endif()
file(COPY_FILE ${BUILD}/libbimix.a ${OUTPUT})
