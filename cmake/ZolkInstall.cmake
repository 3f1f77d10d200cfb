# Installation: the public headers under include/zolk/zolk/, the platform declarations they use
# under include/zolk/platform/, the libraries under lib/, a CMake package and zolk.pc. A user
# includes <zolk/zolk.h> with include/zolk/ on the include path, against which the public headers'
# own "zolk/..." and "platform/..." includes resolve. Internal headers are not installed.
include(CMakePackageConfigHelpers)

get_property(zolk_install_targets GLOBAL PROPERTY ZOLK_INSTALL_TARGETS)
install(TARGETS ${zolk_install_targets} zolk EXPORT zolkTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(EXPORT zolkTargets NAMESPACE zolk:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/zolk)

install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/zolk/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/zolk/zolk
  FILES_MATCHING PATTERN "*.h")
# The platform's public declarations: its base types and the Direct3D 8 interfaces, records and
# constants. They include only each other, so the installed tree is closed.
set(zolk_public_platform_headers
  win32/types.h
  d3d8/d3d8.h d3d8/d3d8caps.h d3d8/d3d8states.h d3d8/d3d8types.h
  gdi/wingdi.h)
foreach(header IN LISTS zolk_public_platform_headers)
  get_filename_component(subdir ${header} DIRECTORY)
  install(FILES ${PROJECT_SOURCE_DIR}/platform/${header} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/zolk/platform/${subdir})
endforeach()

# --- What the static archives need from outside the project -----------------------------------
# Every imported target that a library links (X::Y) names the CMake package X that the package
# config must find again, and the pkg-config module that zolk.pc must require.
set(zolk_pc_module_SDL2 sdl2)
set(zolk_pc_module_PNG libpng)
set(zolk_pc_module_ZLIB zlib)
set(zolk_pc_module_JPEG libjpeg)
set(zolk_pc_module_Freetype freetype2)
set(zolk_pc_module_Fontconfig fontconfig)

function(zolk_link_items target out)
  get_target_property(items ${target} INTERFACE_LINK_LIBRARIES)
  set(result "")
  foreach(item IN LISTS items)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" item "${item}")
    # Links made from another directory come bracketed by "::@(directory)" markers.
    if(item AND NOT item MATCHES "^::@")
      list(APPEND result "${item}")
    endif()
  endforeach()
  set(${out} "${result}" PARENT_SCOPE)
endfunction()

# Libraries in link order: each before the ones it uses (depth-first, reverse post-order).
function(zolk_visit target)
  get_property(visited GLOBAL PROPERTY ZOLK_LINK_VISITED)
  if(target IN_LIST visited)
    return()
  endif()
  set_property(GLOBAL APPEND PROPERTY ZOLK_LINK_VISITED ${target})
  zolk_link_items(${target} items)
  foreach(item IN LISTS items)
    if(item IN_LIST zolk_install_targets)
      zolk_visit(${item})
    endif()
  endforeach()
  set_property(GLOBAL APPEND PROPERTY ZOLK_LINK_POSTORDER ${target})
endfunction()

set_property(GLOBAL PROPERTY ZOLK_LINK_VISITED "")
set_property(GLOBAL PROPERTY ZOLK_LINK_POSTORDER "")
foreach(t IN LISTS zolk_install_targets)
  zolk_visit(${t})
endforeach()
get_property(zolk_link_order GLOBAL PROPERTY ZOLK_LINK_POSTORDER)
list(REVERSE zolk_link_order)

set(zolk_dependency_packages "")
set(zolk_pc_requires "")
set(zolk_pc_private_libs "")
foreach(t IN LISTS zolk_install_targets)
  zolk_link_items(${t} items)
  foreach(item IN LISTS items)
    if(item IN_LIST zolk_install_targets)
      continue()
    elseif(item MATCHES "^([A-Za-z0-9_]+)::")
      set(package ${CMAKE_MATCH_1})
      list(APPEND zolk_dependency_packages ${package})
      if(package STREQUAL "Threads")
        list(APPEND zolk_pc_private_libs -pthread)
      elseif(DEFINED zolk_pc_module_${package})
        list(APPEND zolk_pc_requires ${zolk_pc_module_${package}})
      else()
        message(WARNING "zolk.pc: no pkg-config module known for ${item}; add one to ZolkInstall.cmake")
      endif()
    else()
      list(APPEND zolk_pc_private_libs -l${item})
    endif()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES zolk_dependency_packages)
list(REMOVE_DUPLICATES zolk_pc_requires)
list(REMOVE_DUPLICATES zolk_pc_private_libs)

set(ZOLK_FIND_DEPENDENCIES "")
foreach(package IN LISTS zolk_dependency_packages)
  string(APPEND ZOLK_FIND_DEPENDENCIES "find_dependency(${package})\n")
endforeach()

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/zolkConfig.cmake.in
  ${PROJECT_BINARY_DIR}/zolkConfig.cmake INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/zolk)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/zolkConfigVersion.cmake COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/zolkConfig.cmake ${PROJECT_BINARY_DIR}/zolkConfigVersion.cmake
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/zolk)

list(TRANSFORM zolk_link_order PREPEND "-l" OUTPUT_VARIABLE zolk_pc_libs)
list(JOIN zolk_pc_libs " " zolk_pc_libs)
list(JOIN zolk_pc_requires " " ZOLK_PC_REQUIRES)
# zolk.pc finds the prefix from its own place, so that an installed tree can be moved.
file(RELATIVE_PATH ZOLK_PC_PREFIX_FROM_PCFILEDIR /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" ZOLK_PC_PREFIX_FROM_PCFILEDIR "${ZOLK_PC_PREFIX_FROM_PCFILEDIR}")
list(JOIN zolk_pc_private_libs " " ZOLK_PC_PRIVATE_LIBS)
configure_file(${PROJECT_SOURCE_DIR}/cmake/zolk.pc.in ${PROJECT_BINARY_DIR}/zolk.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/zolk.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
