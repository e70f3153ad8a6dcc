# Libraries that platform/ opens at their first use instead of linking them
# (platform/opened_library.h): their headers are compiled against, and the name the linker would have
# recorded, the library's SONAME, is read from the library found here and given to the code,
# so that it opens the very ABI it was compiled for. The package depends on them by name, as
# dpkg-shlibdeps no longer sees them (Packaging.cmake).

# Sets <prefix>_SONAME from lib<name>.so among the libraries pkg_check_modules(<prefix> ...)
# found, and records it for the package's dependencies; with SHIPPED_WITH_LINKED the package of
# a library the program links holds it too, so that dpkg-shlibdeps already names that package.
function(muralo_opened_library prefix name)
  cmake_parse_arguments(PARSE_ARGV 2 opened "SHIPPED_WITH_LINKED" "" "")
  set(library)
  foreach(candidate IN LISTS ${prefix}_LINK_LIBRARIES)
    get_filename_component(file ${candidate} NAME)
    if(file STREQUAL "lib${name}.so")
      set(library ${candidate})
    endif()
  endforeach()
  if(NOT library)
    message(FATAL_ERROR "${prefix}: no lib${name}.so among \"${${prefix}_LINK_LIBRARIES}\"")
  endif()
  if(NOT CMAKE_OBJDUMP)
    message(FATAL_ERROR "objdump is needed to read the SONAME of ${library}")
  endif()
  execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${library} OUTPUT_VARIABLE headers
                  RESULT_VARIABLE status ERROR_QUIET)
  if(NOT status EQUAL 0 OR NOT headers MATCHES "\n[ \t]*SONAME[ \t]+([^ \t\n]+)")
    message(FATAL_ERROR "${library} names no SONAME")
  endif()
  set(soname ${CMAKE_MATCH_1})
  get_filename_component(directory ${library} DIRECTORY)
  set(${prefix}_SONAME ${soname} PARENT_SCOPE)
  if(NOT opened_SHIPPED_WITH_LINKED)
    set_property(GLOBAL APPEND PROPERTY MURALO_OPENED_LIBRARIES "${directory}/${soname}|${${prefix}_VERSION}")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${library})
endfunction()

# The Debian packages holding the opened libraries, each at least at the version compiled
# against, as "libjxl0.7 (>= 0.7.0), ..." in <variable>; empty where dpkg does not know them
# (a build outside Debian, which makes no package).
function(muralo_opened_library_packages variable)
  get_property(libraries GLOBAL PROPERTY MURALO_OPENED_LIBRARIES)
  set(packages)
  foreach(entry IN LISTS libraries)
    string(REPLACE "|" ";" entry "${entry}")
    list(GET entry 0 file)
    list(GET entry 1 version)
    file(REAL_PATH ${file} real)
    set(owner)
    # dpkg knows the libraries of a merged /usr by the paths before the merge as well.
    foreach(path IN ITEMS ${file} ${real})
      string(REGEX REPLACE "^/usr/lib/" "/lib/" unmerged ${path})
      foreach(asked IN ITEMS ${path} ${unmerged})
        if(NOT owner)
          execute_process(COMMAND dpkg-query -S ${asked} OUTPUT_VARIABLE found
                          RESULT_VARIABLE status ERROR_QUIET)
          if(status EQUAL 0 AND found MATCHES "^([^:, ]+)")
            set(owner ${CMAKE_MATCH_1})
          endif()
        endif()
      endforeach()
    endforeach()
    if(owner)
      list(APPEND packages "${owner} (>= ${version})")
    else()
      message(WARNING "no Debian package holds ${file}: the package will not depend on it")
    endif()
  endforeach()
  list(JOIN packages ", " joined)
  set(${variable} "${joined}" PARENT_SCOPE)
endfunction()
