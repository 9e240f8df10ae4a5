# The order of the tree's layers, and the check that holds every file and
# every production target to it: a layer uses only itself and the layers
# before it, and production code never uses test code.
#
#   include(Layering) then, after every target is defined, zq_check_layering()
#   cmake -DZQ_LAYERING_ROOT=<tree> [-DZQ_LAYERING_INCLUDE_DIRS=<dir>:<dir>...]
#         [-DZQ_LAYERING_TEST_EXCEPTIONS=<exception>] -P cmake/Layering.cmake
#     (the include check alone, on a sample tree; folders relative to it)
#
# Folders are given relative to the top of the tree ("*" stands for any part
# of a folder's name); folders in one entry ("a|b") form one layer. Files
# outside every listed folder are not checked.
set(ZQ_LAYERS
  "platform|cmake|fuzz"  # the platform stand-ins; the fuzzers' shared support
  "Common"
  "MemAPI"
  "sim"
  "QPX3/gui"             # a toolkit over the platform's drawing; knows no plug-in
  "QPX3/sdk"
  "QPX3/stavio"          # the DAW host's interfaces
  "QPX3/korvane"         # the plug-ins' contract with the DAW-host extension
  "QPX3/framework"
  "QPX3/module"
  "QPX3/ZQ_*"            # the effects
  "hosts"
  "host"
  "Editor")

# Test code: a file below a folder named tests, bench or fuzz (or in the
# top-level fuzz/), and a target that zq_add_test, zq_add_bench or
# zq_add_fuzzer made, or whose sources are all test code. It may use its own
# layer and those before it, test code of those included.
set(ZQ_TEST_CODE_REGEX "(^|/)(tests|bench|fuzz)/")

# Uses that run up today, each allowed by one line:
# "<regex of the user's path> -> <regex of the used path>", both relative to
# the top and matched from the start; a target is its folder with a "/".
set(ZQ_LAYERING_EXCEPTIONS
  # Tests that drive a higher layer's code, to be moved down:
  # the plug-in tests load modules through the stand-in host's classes;
  "QPX3/(sdk|module)/[^ ]*(tests|fuzz)/ -> hosts/(qpx3host|stavio/factory)/"
  # the toolkit's test module is a plug-in, made with the SDK;
  "QPX3/gui/tests/ -> QPX3/sdk/"
  # the module suite runs the effects' builds and names them by their ids;
  "QPX3/module/(tests|fuzz)/ -> QPX3/ZQ_(DoDevaz|Aurel)/"
  # the plug-in service's test bundle is a component object of Common;
  "platform/tests/ -> Common/CrossPlatformCOM/"
  # the plug-in host's editor hand uses the mixer's X session;
  "hosts/qpx3host/tests/ -> Editor/Editor/tests/e2e/XSession\\.h$"
  # the DAW host's window test uses the extension's test support.
  "hosts/stavio/tests/ -> host/extension/tests/support/"
  )

set(ZQ_LAYERING_SOURCE_GLOBS *.h *.hpp *.c *.cc *.cpp *.mm)
# The check's own sample trees are not part of the tree.
set(ZQ_LAYERING_SKIP_REGEX "^cmake/tests/layering/")

# _zq_layer_rank(<var> <relative path>): the index of the path's layer in
# ZQ_LAYERS, or -1.
function(_zq_layer_rank var rel)
  set(rank 0)
  foreach(entry IN LISTS ZQ_LAYERS)
    string(REPLACE "|" ";" folders "${entry}")
    foreach(folder IN LISTS folders)
      string(REPLACE "*" "[^/]*" folder "${folder}")
      if(rel MATCHES "^${folder}(/|$)")
        set(${var} ${rank} PARENT_SCOPE)
        return()
      endif()
    endforeach()
    math(EXPR rank "${rank} + 1")
  endforeach()
  set(${var} -1 PARENT_SCOPE)
endfunction()

# _zq_layer_fault(<user> <used> <what>): records an upward use unless an
# exception allows it. Works on the caller's zq_layer_faults and
# zq_layer_used_exceptions.
macro(_zq_layer_fault user used what)
  set(_zq_allowed FALSE)
  foreach(_zq_e IN LISTS ZQ_LAYERING_EXCEPTIONS)
    string(REGEX MATCH "^(.*) -> (.*)$" _zq_m "${_zq_e}")
    if("${user}" MATCHES "^${CMAKE_MATCH_1}" AND "${used}" MATCHES "^${CMAKE_MATCH_2}")
      set(_zq_allowed TRUE)
      list(APPEND zq_layer_used_exceptions "${_zq_e}")
      break()
    endif()
  endforeach()
  if(NOT _zq_allowed)
    list(APPEND zq_layer_faults "${user} ${what} ${used}")
  endif()
endmacro()

# _zq_layer_report(<what was checked>): stops the configure on a fault, and
# names an exception that nothing needs any more.
macro(_zq_layer_report)
  if(zq_layer_faults)
    list(REMOVE_DUPLICATES zq_layer_faults)
    list(SORT zq_layer_faults)
    list(JOIN zq_layer_faults "\n  " _zq_text)
    message(FATAL_ERROR "Layering: a use that runs up the layers "
      "(order in cmake/Layering.cmake):\n  ${_zq_text}")
  endif()
endmacro()

# _zq_check_includes(<top> <include dirs>): every include of every file below
# the layer folders. An include is resolved as the compiler would, in the
# including file's folder (quoted form) and then in the given include
# folders; when several files answer to it, it is upward only if all are.
function(_zq_check_includes top)
  set(include_dirs ${ARGN})
  set(files)
  foreach(entry IN LISTS ZQ_LAYERS)
    string(REPLACE "|" ";" folders "${entry}")
    foreach(pattern IN LISTS folders)
      file(GLOB matched LIST_DIRECTORIES true RELATIVE "${top}" "${top}/${pattern}")
      foreach(folder IN LISTS matched)
        if(IS_DIRECTORY "${top}/${folder}")
          set(globs)
          foreach(g IN LISTS ZQ_LAYERING_SOURCE_GLOBS)
            list(APPEND globs "${top}/${folder}/${g}")
          endforeach()
          file(GLOB_RECURSE found RELATIVE "${top}" ${globs})
          list(APPEND files ${found})
        endif()
      endforeach()
    endforeach()
  endforeach()

  # Every header, by each name an include folder gives it.
  set(header_globs)
  foreach(g IN LISTS ZQ_LAYERING_SOURCE_GLOBS)
    if(NOT g MATCHES "\\.(c|cc|cpp|mm)$")
      list(APPEND header_globs "${g}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES include_dirs)
  foreach(dir IN LISTS include_dirs)
    # The top itself is searched in the layer folders only (never a build).
    if(dir STREQUAL top)
      set(subdirs)
      foreach(entry IN LISTS ZQ_LAYERS)
        string(REPLACE "|" ";" folders "${entry}")
        foreach(pattern IN LISTS folders)
          file(GLOB matched LIST_DIRECTORIES true RELATIVE "${top}" "${top}/${pattern}")
          list(APPEND subdirs ${matched})
        endforeach()
      endforeach()
    else()
      set(subdirs ".")
    endif()
    set(globs)
    foreach(sub IN LISTS subdirs)
      foreach(g IN LISTS header_globs)
        if(sub STREQUAL ".")
          list(APPEND globs "${dir}/${g}")
        else()
          list(APPEND globs "${dir}/${sub}/${g}")
        endif()
      endforeach()
    endforeach()
    file(GLOB_RECURSE found RELATIVE "${dir}" ${globs})
    file(RELATIVE_PATH dir_rel "${top}" "${dir}")
    foreach(h IN LISTS found)
      if(dir_rel)
        list(APPEND "_zq_h_${h}" "${dir_rel}/${h}")
      else()
        list(APPEND "_zq_h_${h}" "${h}")
      endif()
    endforeach()
  endforeach()

  set(zq_layer_faults)
  set(zq_layer_used_exceptions)
  foreach(rel IN LISTS files)
    if(rel MATCHES "${ZQ_LAYERING_SKIP_REGEX}")
      continue()
    endif()
    get_filename_component(own_dir "${rel}" DIRECTORY)
    if(NOT DEFINED "_zq_r_${own_dir}")
      _zq_layer_rank("_zq_r_${own_dir}" "${rel}")
    endif()
    set(rank ${_zq_r_${own_dir}})
    if(rel MATCHES "${ZQ_TEST_CODE_REGEX}")
      set(user_is_test TRUE)
    else()
      set(user_is_test FALSE)
    endif()
    # Angle includes without a dot (<vector>, <QImage>) are the system's.
    file(STRINGS "${top}/${rel}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*(\"|<[^>]*\\.)")
    foreach(line IN LISTS lines)
      if(NOT line MATCHES "include[ \t]*([<\"])([^>\"]+)[>\"]")
        continue()
      endif()
      set(inc "${CMAKE_MATCH_2}")
      set(candidates)
      if(CMAKE_MATCH_1 STREQUAL "\"" AND EXISTS "${top}/${own_dir}/${inc}")
        get_filename_component(abs "${top}/${own_dir}/${inc}" ABSOLUTE)
        file(RELATIVE_PATH c "${top}" "${abs}")
        set(candidates "${c}")
      elseif(DEFINED "_zq_h_${inc}")
        set(candidates ${_zq_h_${inc}})
      endif()
      if(NOT candidates)
        continue()
      endif()
      # The first candidate that keeps the rule decides; else the first.
      set(fault "")
      foreach(c IN LISTS candidates)
        get_filename_component(c_dir "${c}" DIRECTORY)
        if(NOT DEFINED "_zq_r_${c_dir}")
          _zq_layer_rank("_zq_r_${c_dir}" "${c}")
        endif()
        set(c_rank ${_zq_r_${c_dir}})
        if(c_rank GREATER rank)
          set(this "includes from a higher layer")
        elseif(NOT user_is_test AND c MATCHES "${ZQ_TEST_CODE_REGEX}")
          set(this "includes test code")
        else()
          set(fault "")
          break()
        endif()
        if(NOT fault)
          set(fault "${this}")
          set(used "${c}")
        endif()
      endforeach()
      if(fault)
        _zq_layer_fault("${rel}" "${used}" "${fault}")
      endif()
    endforeach()
  endforeach()
  set(zq_layer_faults ${zq_layer_faults} PARENT_SCOPE)
  set(zq_layer_used_exceptions ${zq_layer_used_exceptions} PARENT_SCOPE)
endfunction()

# _zq_all_targets(<var> <dir>): every target defined in the folder and below.
function(_zq_all_targets var dir)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _zq_all_targets(more "${sub}")
    list(APPEND targets ${more})
  endforeach()
  set(${var} ${targets} PARENT_SCOPE)
endfunction()

# _zq_target_is_test(<var> <target> <its folder, relative>)
function(_zq_target_is_test var target rel)
  get_target_property(marked ${target} ZQ_TEST_CODE)
  if(marked OR "${rel}/" MATCHES "${ZQ_TEST_CODE_REGEX}")
    set(${var} TRUE PARENT_SCOPE)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(dir ${target} SOURCE_DIR)
  set(any FALSE)
  foreach(s IN LISTS sources)
    if(s MATCHES "^\\$<")
      continue()
    endif()
    get_filename_component(abs "${s}" ABSOLUTE BASE_DIR "${dir}")
    file(RELATIVE_PATH s_rel "${CMAKE_SOURCE_DIR}" "${abs}")
    if(s_rel MATCHES "^\\.\\./")
      continue()  # generated in the build folder
    endif()
    set(any TRUE)
    if(NOT s_rel MATCHES "${ZQ_TEST_CODE_REGEX}")
      set(${var} FALSE PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${var} ${any} PARENT_SCOPE)
endfunction()

# zq_check_layering(): call at the end of the top CMakeLists.txt. Checks
# each production target's libraries and include folders, then every
# source file's includes, and stops the configure on an upward use.
function(zq_check_layering)
  set(top "${CMAKE_SOURCE_DIR}")
  _zq_all_targets(targets "${top}")
  set(zq_layer_faults)
  set(zq_layer_used_exceptions)
  set(include_dirs)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(type STREQUAL "UTILITY")
      continue()
    endif()
    get_target_property(dir ${t} SOURCE_DIR)
    file(RELATIVE_PATH dir_rel "${top}" "${dir}")
    set(_zq_dir_${t} "${dir_rel}")
    _zq_layer_rank(rank_${t} "${dir_rel}")
    _zq_target_is_test(test_${t} ${t} "${dir_rel}")
    # Include folders, for resolving includes below.
    set(props INTERFACE_INCLUDE_DIRECTORIES)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      list(APPEND props INCLUDE_DIRECTORIES)
    endif()
    set(dirs_${t})
    foreach(p IN LISTS props)
      get_target_property(v ${t} ${p})
      foreach(d IN LISTS v)
        if(d MATCHES "^\\$<BUILD_INTERFACE:(.*)>$")
          set(d "${CMAKE_MATCH_1}")
        endif()
        if(d MATCHES "\\$<" OR NOT IS_ABSOLUTE "${d}")
          continue()
        endif()
        file(RELATIVE_PATH d_rel "${top}" "${d}")
        if(d_rel MATCHES "^\\.\\./" OR d_rel MATCHES "^build")
          continue()
        endif()
        list(APPEND include_dirs "${d}")
        list(APPEND dirs_${t} "${d_rel}")
      endforeach()
    endforeach()
  endforeach()

  foreach(t IN LISTS targets)
    if(NOT DEFINED rank_${t} OR rank_${t} LESS 0 OR test_${t})
      continue()
    endif()
    get_target_property(type ${t} TYPE)
    set(props INTERFACE_LINK_LIBRARIES)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      list(APPEND props LINK_LIBRARIES)
    endif()
    foreach(p IN LISTS props)
      get_target_property(libs ${t} ${p})
      foreach(lib IN LISTS libs)
        if(lib MATCHES "^\\$<LINK_ONLY:(.*)>$")
          set(lib "${CMAKE_MATCH_1}")
        endif()
        if(NOT DEFINED rank_${lib})
          continue()  # outside the tree, or not a target
        endif()
        if(rank_${lib} GREATER rank_${t})
          _zq_layer_fault("${_zq_dir_${t}}/" "${_zq_dir_${lib}}/"
            "(target ${t}) links a higher layer's ${lib} in")
        elseif(test_${lib})
          _zq_layer_fault("${_zq_dir_${t}}/" "${_zq_dir_${lib}}/"
            "(target ${t}) links test code ${lib} in")
        endif()
      endforeach()
    endforeach()
    foreach(d IN LISTS dirs_${t})
      _zq_layer_rank(d_rank "${d}")
      if(d_rank GREATER rank_${t})
        _zq_layer_fault("${_zq_dir_${t}}/" "${d}/" "(target ${t}) has on its include path")
      endif()
    endforeach()
  endforeach()
  set(target_faults ${zq_layer_faults})
  set(target_exceptions ${zq_layer_used_exceptions})

  _zq_check_includes("${top}" ${include_dirs})
  list(APPEND zq_layer_faults ${target_faults})
  list(APPEND zq_layer_used_exceptions ${target_exceptions})
  _zq_layer_report()
  # Without the tests their include folders are unknown and their
  # exceptions look unused.
  if(NOT ZQ_BUILD_TESTS)
    return()
  endif()
  foreach(e IN LISTS ZQ_LAYERING_EXCEPTIONS)
    if(NOT e IN_LIST zq_layer_used_exceptions)
      message(WARNING "Layering: the exception \"${e}\" is no longer needed; "
        "remove it from cmake/Layering.cmake")
    endif()
  endforeach()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE AND ZQ_LAYERING_ROOT)
  cmake_minimum_required(VERSION 3.22)
  set(ZQ_LAYERING_EXCEPTIONS ${ZQ_LAYERING_TEST_EXCEPTIONS})
  set(dirs "${ZQ_LAYERING_ROOT}")
  string(REPLACE ":" ";" include_dirs "${ZQ_LAYERING_INCLUDE_DIRS}")
  foreach(d IN LISTS include_dirs)
    list(APPEND dirs "${ZQ_LAYERING_ROOT}/${d}")
  endforeach()
  _zq_check_includes("${ZQ_LAYERING_ROOT}" ${dirs})
  _zq_layer_report()
  message(STATUS "Layering: no upward include in ${ZQ_LAYERING_ROOT}")
endif()
