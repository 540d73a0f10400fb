# The packages, made with CPack from a configured and built tree:
#
#   cpack --config <build>/CPackConfig.cmake -B <folder>         the binary package
#   cpack --config <build>/CPackSourceConfig.cmake -B <folder>   the source release
#
# What every package says of itself is here; the Debian package's own
# settings are in cmake/packaging-debian.cmake, the Windows packages' in
# cmake/packaging-windows.cmake.  The version is the
# release's (cmake/release.cmake).

set(BIMIX_PACKAGE_MAINTAINER "${BIMIX_RELEASE_MAINTAINER}"
  CACHE STRING "Maintainer of the packages: name <address> (default: the changelog's top entry)")

set(CPACK_PACKAGE_NAME bimix)
# The packages of the library's components (cmake/packaging-debian.cmake).
set(BIMIX_DEB_PACKAGE_library libbimix2)
set(BIMIX_DEB_PACKAGE_development libbimix-dev)
set(BIMIX_DEB_PACKAGE_python python3-bimix)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${BIMIX_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "pool the summary statistics of two samples")
set(CPACK_PACKAGE_DESCRIPTION
"Given the means, standard deviations, correlation matrix and size of two
independent samples measured on the same variables, bimix computes the same
statistics for the two samples joined, without the raw data, and writes them
in the same layout, so that a result can be pooled again with a further
sample.

The package holds the console program BimixD, the program bimix-pool, which
pools any number of samples exactly, the program bimix-summarize, which
summarises rows of raw data (CSV, TSV) into sample statistics files exactly,
and, where it was built, the windowed program bimix, which runs the same
dialogue in a small text window.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)

# The system's own packages: a Debian package, or on Windows a zip and an
# installer.
if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/packaging-windows.cmake)
else()
  include(${CMAKE_CURRENT_LIST_DIR}/packaging-debian.cmake)
endif()

# --- the source release: bimix-<version>.tar.gz, the source tree as it
# stands without the version control's folder, build folders or editor
# leftovers.  scripts/package-test builds it in an empty folder and runs the
# tests there.
# The patterns are written without backslashes, which CPack's generated
# configuration would read as escapes: a bracket matches a character as it is.
string(REGEX REPLACE "([.+*?()$|])" "[\\1]" source_root "${PROJECT_SOURCE_DIR}")
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME bimix-${PROJECT_VERSION})
set(CPACK_SOURCE_IGNORE_FILES
  "^${source_root}/[.]git(/|$)"
  "^${source_root}/build[^/]*(/|$)"
  "^${source_root}/out(/|$)"
  "^${source_root}/Testing(/|$)"
  "^${source_root}/r/bimix/src/(core-build|core-build[.]log|Makevars|[^/]*[.]o|[^/]*[.]so)$"
  "/__pycache__(/|$)"
  "~$"
  "/#[^/]*#$"
  "/[.]#"
  "[.]swp$")

include(CPack)
