# Runs the program headless for a few frames and checks that it left a 640 x 480 PNG.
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
file(READ ${SHOT} header LIMIT 24 HEX)
if(NOT header MATCHES "^89504e470d0a1a0a0000000d4948445200000280000001e0")
  message(FATAL_ERROR "not a 640 x 480 PNG: ${header}")
endif()
