# Runs an example headless for a few frames and checks that it left a PNG of WIDTH x HEIGHT.
# Usage: cmake -DPROGRAM=... -DSHOT=... -DWIDTH=... -DHEIGHT=... -P run_headless.cmake
file(REMOVE ${SHOT})
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env ZOLK_PLATFORM_DISPLAY=headless ZOLK_PLATFORM_FRAMES=3 ZOLK_PLATFORM_SCREENSHOT=${SHOT}
    ${PROGRAM}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the program ended with ${result}")
endif()
if(NOT EXISTS ${SHOT})
  message(FATAL_ERROR "no screenshot at ${SHOT}")
endif()
# The signature, then the IHDR chunk's length and name, then its big-endian width and height.
math(EXPR width_hex "${WIDTH}" OUTPUT_FORMAT HEXADECIMAL)
math(EXPR height_hex "${HEIGHT}" OUTPUT_FORMAT HEXADECIMAL)
string(REGEX REPLACE "^0x" "" width_hex ${width_hex})
string(REGEX REPLACE "^0x" "" height_hex ${height_hex})
string(LENGTH ${width_hex} wl)
string(LENGTH ${height_hex} hl)
math(EXPR wpad "8 - ${wl}")
math(EXPR hpad "8 - ${hl}")
string(REPEAT "0" ${wpad} wzeros)
string(REPEAT "0" ${hpad} hzeros)
string(TOLOWER "89504e470d0a1a0a0000000d49484452${wzeros}${width_hex}${hzeros}${height_hex}" expected)
file(READ ${SHOT} header LIMIT 24 HEX)
if(NOT header STREQUAL expected)
  message(FATAL_ERROR "not a ${WIDTH} x ${HEIGHT} PNG: ${header}")
endif()
