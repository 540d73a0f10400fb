# The web page, where one was built (scripts/build-web makes build-web/web):
# installed with the documentation as web/index.html, one file that works
# from the folder it lies in, so that on Debian
# `xdg-open /usr/share/doc/bimix/web/index.html` opens it, and in the
# Windows packages beside the manual pages in doc\web.
set(BIMIX_WEB_PAGE "" CACHE PATH "The folder of the built web page (build-web/web) to install with the documentation")
if(BIMIX_WEB_PAGE)
  if(NOT EXISTS "${BIMIX_WEB_PAGE}/index.html")
    message(FATAL_ERROR "BIMIX_WEB_PAGE=${BIMIX_WEB_PAGE} holds no index.html: run scripts/build-web first")
  endif()
  if(WIN32)
    set(bimix_web_destination doc/web)
  else()
    set(bimix_web_destination ${CMAKE_INSTALL_DOCDIR}/web)
  endif()
  install(FILES "${BIMIX_WEB_PAGE}/index.html" DESTINATION ${bimix_web_destination})
endif()
