# Renders a manual page as plain text with CR LF line ends, the form a Windows
# user reads in any editor:  cmake -DGROFF=... -DPAGE=in.1 -DTEXT=out.txt -P text_page.cmake
execute_process(
  COMMAND ${GROFF} -man -Tascii -P-cbou -rHY=0 ${PAGE}
  OUTPUT_VARIABLE text ERROR_VARIABLE complaints RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT complaints STREQUAL "")
  message(FATAL_ERROR "groff failed on ${PAGE} (${status}): ${complaints}")
endif()
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE ${TEXT} "${text}")
