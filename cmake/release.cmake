# The release this source tree is: its version, its date and who made it,
# all read from the top entry of debian/changelog, which is in Debian's
# changelog format:
#
#   bimix (1.0.0) stable; urgency=medium
#     ...
#    -- bimix developers <bimix-devel@example.org>  Thu, 24 Dec 2026 00:00:00 +0000
#
# So a release is made by adding an entry there, and the source tarball, the
# manual pages and the packages all say the same.  Included before project(),
# it sets
#   BIMIX_VERSION             1.0.0 (major.minor.patch, for project())
#   BIMIX_RELEASE_DATE        2026-12-24
#   BIMIX_RELEASE_MAINTAINER  bimix developers <bimix-devel@example.org>
set(BIMIX_CHANGELOG ${CMAKE_CURRENT_SOURCE_DIR}/debian/changelog)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${BIMIX_CHANGELOG})
file(READ ${BIMIX_CHANGELOG} changelog)

if(NOT changelog MATCHES "^bimix \\(([0-9]+\\.[0-9]+\\.[0-9]+)\\) ")
  message(FATAL_ERROR "${BIMIX_CHANGELOG}: the first line is not \"bimix (MAJOR.MINOR.PATCH) ...\"")
endif()
set(BIMIX_VERSION ${CMAKE_MATCH_1})

# The first sign-off line is the top entry's.
set(weekday "(Mon|Tue|Wed|Thu|Fri|Sat|Sun)")
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
if(NOT changelog MATCHES
    "\n -- ([^\n]*[^ \n])  ${weekday}, ([0-9][0-9]?) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) [0-9][0-9]:[0-9][0-9]:[0-9][0-9] [-+][0-9][0-9][0-9][0-9]\n")
  message(FATAL_ERROR "${BIMIX_CHANGELOG}: the top entry has no sign-off line "
                      "\" -- Name <address>  Thu, 24 Dec 2026 00:00:00 +0000\"")
endif()
set(BIMIX_RELEASE_MAINTAINER "${CMAKE_MATCH_1}")
set(day ${CMAKE_MATCH_3})
set(year ${CMAKE_MATCH_5})
list(FIND months "${CMAKE_MATCH_4}" month)
if(month LESS 0)
  message(FATAL_ERROR "${BIMIX_CHANGELOG}: the top entry's month ${CMAKE_MATCH_4} is not a month")
endif()
math(EXPR month "${month} + 1")
foreach(part month day)
  if(${part} LESS 10)
    set(${part} 0${${part}})
  endif()
endforeach()
set(BIMIX_RELEASE_DATE ${year}-${month}-${day})
unset(changelog)
unset(weekday)
unset(months)
unset(year)
unset(month)
unset(day)
