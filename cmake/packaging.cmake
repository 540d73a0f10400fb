# The Debian package: one binary package "bimix" that holds everything the
# install rules put under the prefix (the programs and their manual pages),
# installed under /usr.  Build it from a configured and built tree with
#
#   cpack --config <build>/CPackConfig.cmake -B <folder>
#
# which writes <folder>/bimix_<version>_<arch>.deb.  scripts/package-test
# builds it and checks it.
#
# Runtime dependencies are found by dpkg-shlibdeps from the libraries the
# installed programs really load (BimixD carries its C++ run-time, so it needs
# only the C library; bimix needs FLTK and the X libraries).  CPack needs the
# "file" tool to pick out the programs for it; where dpkg-shlibdeps or "file"
# is missing, the same dependencies are declared by hand instead.

set(BIMIX_PACKAGE_MAINTAINER "bimix developers <bimix-devel@example.org>"
  CACHE STRING "Maintainer field of the Debian package: name <address>")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME bimix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${BIMIX_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "pool the summary statistics of two samples")
set(CPACK_PACKAGE_DESCRIPTION
"Given the means, standard deviations, correlation matrix and size of two
independent samples measured on the same variables, bimix computes the same
statistics for the two samples joined, without the raw data, and writes them
in the same layout, so that a result can be pooled again with a further
sample.

The package holds the console program BimixD and, where it was built, the
windowed program bimix, which runs the same dialogue in a small text window.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION math)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

find_program(BIMIX_DPKG_SHLIBDEPS dpkg-shlibdeps)
find_program(BIMIX_FILE_TOOL file)
if(BIMIX_DPKG_SHLIBDEPS AND BIMIX_FILE_TOOL)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  set(depends "libc6 (>= 2.34)")
  if(TARGET bimix)
    list(APPEND depends "libfltk1.3 (>= 1.3.8)" "libx11-6")
  endif()
  string(JOIN ", " CPACK_DEBIAN_PACKAGE_DEPENDS ${depends})
endif()

include(CPack)
