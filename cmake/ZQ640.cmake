# Build helpers shared by every component of the tree.
#
# The stage (${ZQ_STAGE_DIR}) holds every deliverable in the layout in which
# the pieces find each other at run time; tests, benchmarks and the run
# command all use it.

set(ZQ_STAGE_DIR        "${CMAKE_BINARY_DIR}/stage")
set(ZQ_APP_DIR          "${ZQ_STAGE_DIR}/mixDeck ZQ640.app")
set(ZQ_APP_PLUGINS_DIR  "${ZQ_APP_DIR}/contents/plugins")
set(ZQ_APP_FX_DIR       "${ZQ_APP_PLUGINS_DIR}/fx")
set(ZQ_EXTENSIONS_DIR   "${ZQ_STAGE_DIR}/Extensions")
set(ZQ_DRIVER_PLUGINS_DIR "${ZQ_EXTENSIONS_DIR}/KorvaneOstrelUSBAudio.kext/Contents/PlugIns")
set(ZQ_QPX3_DIR         "${ZQ_STAGE_DIR}/QPX3")
set(ZQ_HOSTEXT_DIR      "${ZQ_STAGE_DIR}/HostExtensions")
set(ZQ_BIN_DIR          "${ZQ_STAGE_DIR}/bin")
set(ZQ_LIB_DIR          "${ZQ_STAGE_DIR}/lib")
# A second stage for bundles and modules that exist only for tests.
set(ZQ_TEST_STAGE_DIR   "${CMAKE_BINARY_DIR}/teststage")
set(ZQ_TEST_BIN_DIR     "${CMAKE_BINARY_DIR}/tests")
set(ZQ_BENCH_BIN_DIR    "${CMAKE_BINARY_DIR}/bench")

file(MAKE_DIRECTORY "${ZQ_BIN_DIR}" "${ZQ_LIB_DIR}" "${ZQ_EXTENSIONS_DIR}" "${ZQ_TEST_STAGE_DIR}")

# Every program and library finds the libraries of the build relative to
# where it lies ($ORIGIN/../lib for bin/, and so on), never by the build's
# absolute path: a stage copied or moved elsewhere loads its own lib/.
set(CMAKE_BUILD_RPATH_USE_ORIGIN ON)

# What every sanitized program under test runs with. intercept_tls_get_addr=0:
# this runtime guesses where a thread's dynamic TLS block starts from the 16
# bytes before it whenever the block begins 16 bytes into a page; glibc's
# blocks come from malloc, so those bytes are the allocator's chunk header and
# the leak check at exit scans a bogus range and dies ("Tracer caught signal
# 11"), in whichever program the heap happens to put a block there. The
# blocks are allocated by the dynamic linker, whose allocations the leak check
# takes as roots, so it still sees every pointer they hold.
set(ZQ_ASAN_OPTIONS "detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0:intercept_tls_get_addr=0")

# The hand-over's objects are the user's: test programs name theirs with a
# suffix of this build tree's (ZQ640_IPC_SUFFIX), so that runs of two clones
# at once, or a person's mixer, never meet. A program that starts several
# peers of its own sets a suffix of its process instead.
string(MD5 ZQ_TREE_TAG "${CMAKE_BINARY_DIR}")
string(SUBSTRING "${ZQ_TREE_TAG}" 0 10 ZQ_TREE_TAG)

# Environment every test runs in: the stage, and the folder stand-ins pointed
# at it, so that nothing of the user's machine is read or written.
set(ZQ_TEST_ENVIRONMENT
  "ZQ640_STAGE_DIR=${ZQ_STAGE_DIR}"
  "ZQ640_TEST_STAGE_DIR=${ZQ_TEST_STAGE_DIR}"
  "ZQ640_EXTENSIONS_DIR=${ZQ_EXTENSIONS_DIR}"
  "ZQ640_SOURCE_DIR=${CMAKE_SOURCE_DIR}"
  # Never reach a simulator the user happens to run; tests start their own.
  "ZQ640_DEVSIM_SOCKET=${CMAKE_BINARY_DIR}/no-devsim.sock"
  "QT_QPA_PLATFORM=offscreen"
  # No program here draws with OpenGL. On an X display Qt's GLX integration
  # would load Mesa's driver, which allocates at its start and is unloaded
  # before the leak check runs: its leak has no library to suppress it by.
  "QT_XCB_GL_INTEGRATION=none"
  "ZQ640_IPC_SUFFIX=t.${ZQ_TREE_TAG}"
  "ASAN_OPTIONS=${ZQ_ASAN_OPTIONS}"
  "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")

# zq_add_subdirectory(<dir>): a component folder. A folder that is missing
# or has no CMakeLists.txt (a misspelt name, say) stops the configure.
function(zq_add_subdirectory dir)
  if(NOT EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt")
    message(FATAL_ERROR "zq_add_subdirectory(${dir}): no ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt")
  endif()
  add_subdirectory(${dir})
endfunction()

# zq_guid_from_header(<variable> <header> <name>): the id that the header
# defines as `<name> = Y_GUID::parse("...")` (or `#define <name> "..."`), so
# that a bundle manifest names the code's own id rather than a copy of it.
function(zq_guid_from_header var header name)
  file(STRINGS "${header}" lines
       REGEX "(${name} = Y_GUID::parse\\(|#define ${name} )\"[0-9A-Fa-f-]+\"")
  if(NOT lines MATCHES "\"([0-9A-Fa-f-]+)\"")
    message(FATAL_ERROR "zq_guid_from_header: ${header} defines no ${name}")
  endif()
  set(${var} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${header}")
endfunction()

# zq_add_bundle(<target>
#   NAME <bundle name, without .bundle>
#   IDENTIFIER <reverse-domain identifier>
#   DESTINATION <folder that receives NAME.bundle>
#   [EXECUTABLE <name of the shared object, default NAME>]
#   [VERSION <text>]
#   [FACTORIES <factory id> <exported function> ...]
#   [TYPES <type id> <factory id> ...]
#   [SOURCES ...] [LIBRARIES ...] [RESOURCES <files> ...])
#
# Makes a plug-in bundle for the plug-in service stand-in:
#   NAME.bundle/Contents/Info               manifest (format: platform/plugin/Manifest.cpp)
#   NAME.bundle/Contents/Linux/EXECUTABLE.so
#   NAME.bundle/Contents/Resources/         RESOURCES
#   NAME.bundle/Contents/PlugIns/
function(zq_add_bundle target)
  cmake_parse_arguments(B "" "NAME;IDENTIFIER;DESTINATION;EXECUTABLE;VERSION"
                        "FACTORIES;TYPES;SOURCES;LIBRARIES;RESOURCES" ${ARGN})
  if(NOT B_NAME OR NOT B_IDENTIFIER OR NOT B_DESTINATION)
    message(FATAL_ERROR "zq_add_bundle(${target}): NAME, IDENTIFIER and DESTINATION are required")
  endif()
  if(NOT B_EXECUTABLE)
    set(B_EXECUTABLE ${B_NAME})
  endif()
  if(NOT B_VERSION)
    set(B_VERSION ${PROJECT_VERSION})
  endif()
  set(contents "${B_DESTINATION}/${B_NAME}.bundle/Contents")

  add_library(${target} MODULE ${B_SOURCES})
  target_link_libraries(${target} PRIVATE ${B_LIBRARIES})
  set_target_properties(${target} PROPERTIES
    PREFIX "" SUFFIX ".so" OUTPUT_NAME "${B_EXECUTABLE}"
    LIBRARY_OUTPUT_DIRECTORY "${contents}/Linux")

  set(info "# Plug-in bundle manifest, written by the build.\n")
  string(APPEND info "identifier ${B_IDENTIFIER}\n")
  string(APPEND info "executable ${B_EXECUTABLE}\n")
  string(APPEND info "version ${B_VERSION}\n")
  list(LENGTH B_FACTORIES nf)
  if(nf GREATER 0)
    math(EXPR last "${nf} - 1")
    foreach(i RANGE 0 ${last} 2)
      math(EXPR j "${i} + 1")
      list(GET B_FACTORIES ${i} fid)
      list(GET B_FACTORIES ${j} fn)
      string(APPEND info "factory ${fid} ${fn}\n")
    endforeach()
  endif()
  list(LENGTH B_TYPES nt)
  if(nt GREATER 0)
    math(EXPR last "${nt} - 1")
    foreach(i RANGE 0 ${last} 2)
      math(EXPR j "${i} + 1")
      list(GET B_TYPES ${i} tid)
      list(GET B_TYPES ${j} fid)
      string(APPEND info "type ${tid} ${fid}\n")
    endforeach()
  endif()
  file(MAKE_DIRECTORY "${contents}/Resources" "${contents}/PlugIns")
  file(GENERATE OUTPUT "${contents}/Info" CONTENT "${info}")

  foreach(res IN LISTS B_RESOURCES)
    get_filename_component(rname "${res}" NAME)
    add_custom_command(TARGET ${target} POST_BUILD
      COMMAND ${CMAKE_COMMAND} -E copy_if_different "${res}" "${contents}/Resources/${rname}")
  endforeach()
  set_property(TARGET ${target} PROPERTY ZQ_BUNDLE_DIR "${B_DESTINATION}/${B_NAME}.bundle")
endfunction()

# zq_copy_bundle(<bundle target> <copy target> DESTINATION <folder>)
# Places a copy of a built bundle in another folder (a bundle inside a
# bundle). Its shared object is linked again for its own place, from the
# same sources, libraries and options, so that its $ORIGIN-relative RUNPATH
# leads to the stage's lib/ from there.
function(zq_copy_bundle target copy_target)
  cmake_parse_arguments(C "" "DESTINATION" "" ${ARGN})
  get_property(src TARGET ${target} PROPERTY ZQ_BUNDLE_DIR)
  get_filename_component(bname "${src}" NAME)
  set(linked ${copy_target}_executable)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  list(TRANSFORM sources PREPEND "${source_dir}/" REGEX "^[^/]")
  add_library(${linked} MODULE ${sources})
  foreach(property LINK_LIBRARIES LINK_OPTIONS INCLUDE_DIRECTORIES COMPILE_DEFINITIONS COMPILE_OPTIONS
          CXX_VISIBILITY_PRESET VISIBILITY_INLINES_HIDDEN PREFIX SUFFIX OUTPUT_NAME)
    get_target_property(value ${target} ${property})
    if(NOT value STREQUAL "value-NOTFOUND")
      set_property(TARGET ${linked} PROPERTY ${property} "${value}")
    endif()
  endforeach()
  set_target_properties(${linked} PROPERTIES LIBRARY_OUTPUT_DIRECTORY "${C_DESTINATION}/${bname}/Contents/Linux")
  # Everything of the bundle but its shared object, then the one linked here.
  add_custom_target(${copy_target} ALL
    COMMAND ${CMAKE_COMMAND} -E copy_directory "${src}/Contents/Resources" "${C_DESTINATION}/${bname}/Contents/Resources"
    COMMAND ${CMAKE_COMMAND} -E copy_directory "${src}/Contents/PlugIns" "${C_DESTINATION}/${bname}/Contents/PlugIns"
    COMMAND ${CMAKE_COMMAND} -E copy_if_different "${src}/Contents/Info" "${C_DESTINATION}/${bname}/Contents/Info"
    DEPENDS ${target} ${linked}
    VERBATIM)
endfunction()

# zq_add_tool(<target> SOURCES ... [LIBRARIES ...]): a program in the stage's bin/.
function(zq_add_tool target)
  cmake_parse_arguments(T "" "" "SOURCES;LIBRARIES" ${ARGN})
  add_executable(${target} ${T_SOURCES})
  target_link_libraries(${target} PRIVATE ${T_LIBRARIES})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${ZQ_BIN_DIR}")
endfunction()

# zq_label_targets(<labels> <target>...): zq_label_<label> builds every
# target that the tests of that label run, with what they need on the stage
# (tools/dev.sh builds it before `ctest -L <label>`).
function(zq_label_targets labels)
  foreach(label IN LISTS labels)
    if(NOT TARGET zq_label_${label})
      add_custom_target(zq_label_${label})
    endif()
    if(ARGN)
      add_dependencies(zq_label_${label} ${ARGN})
    endif()
  endforeach()
endfunction()

# zq_add_test(<target> LABEL <label>... | LABELS <label>... SOURCES ...
#             [LIBRARIES ...] [DEPENDS <targets the test needs on the stage>]
#             [ENVIRONMENT ...] [TIMEOUT seconds] [RUN_SERIAL])
# A GoogleTest program, one CTest test carrying every label given (LABEL
# "effects;gui" and LABELS effects gui alike), so `ctest -L gui` runs every
# program that has gui among its labels. Its cases run in one process:
# a process per case costs a sanitizer start and a leak scan each, more than
# most cases themselves. With ZQ_TEST_PER_CASE (or PER_CASE for one program)
# every case becomes a CTest test of its own instead (`ctest -R Suite.Case`);
# TIMEOUT is then per case, else for the whole program (at least 1800 s).
option(ZQ_TEST_PER_CASE "Register every test case as a CTest test of its own" OFF)
# Off: the end-to-end test programs (labels e2e and faultinject) stay out of
# the default build target and are registered one test per program
# (tools/test.sh runs them in its optimised build, not in its sanitizer
# build; the targets zq_label_e2e and zq_label_faultinject still build them).
option(ZQ_BUILD_E2E "Build the end-to-end test programs with everything else" ON)
function(zq_add_test target)
  if(NOT ZQ_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(T "RUN_SERIAL;PER_CASE" "TIMEOUT" "LABEL;LABELS;SOURCES;LIBRARIES;DEPENDS;ENVIRONMENT" ${ARGN})
  # A quoted list after LABEL arrives as several values; keep them all.
  set(labels ${T_LABEL} ${T_LABELS})
  if(NOT labels)
    message(FATAL_ERROR "zq_add_test(${target}): LABEL is required")
  endif()
  if(T_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "zq_add_test(${target}): unexpected arguments ${T_UNPARSED_ARGUMENTS}")
  endif()
  list(REMOVE_DUPLICATES labels)
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  add_executable(${target} ${T_SOURCES})
  set(per_case_off FALSE)
  if(NOT ZQ_BUILD_E2E AND ("e2e" IN_LIST labels OR "faultinject" IN_LIST labels))
    set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL TRUE)
    set(T_PER_CASE FALSE)
    set(per_case_off TRUE)
  endif()
  target_link_libraries(${target} PRIVATE ${T_LIBRARIES} GTest::gmock GTest::gtest_main Threads::Threads)
  set_property(TARGET ${target} PROPERTY ZQ_TEST_CODE TRUE)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${ZQ_TEST_BIN_DIR}")
  zq_test_code(${target})
  if(T_DEPENDS)
    add_dependencies(${target} ${T_DEPENDS})
  endif()
  # The environment goes in through the test launcher: list-valued test
  # properties do not survive test discovery.
  set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR
    "${CMAKE_COMMAND};-E;env;${ZQ_TEST_ENVIRONMENT};${T_ENVIRONMENT}")
  if("tsan" IN_LIST labels)
    add_dependencies(zq_tsan_tests ${target})
  endif()
  zq_label_targets("${labels}" ${target})
  if(T_RUN_SERIAL)
    set(serial RUN_SERIAL TRUE)
  endif()
  if((ZQ_TEST_PER_CASE AND NOT per_case_off) OR T_PER_CASE)
    gtest_discover_tests(${target}
      DISCOVERY_MODE PRE_TEST
      DISCOVERY_TIMEOUT 120
      PROPERTIES ${serial} TIMEOUT ${T_TIMEOUT})
    # Discovery splits a list-valued property into words, so several
    # labels would keep only the first: they are set on the discovered
    # tests by a script that CTest reads after the discovery's own.
    set(label_script "${CMAKE_CURRENT_BINARY_DIR}/${target}_labels.cmake")
    # A discovery that found no case (a binary listed while it was being
    # linked) must fail under the program's labels, not skip it unseen.
    file(WRITE "${label_script}"
      "if(${target}_TESTS)\n  set_tests_properties(\${${target}_TESTS} PROPERTIES LABELS \"${labels}\")\n"
      "else()\n  add_test(${target}_NOT_DISCOVERED \"${CMAKE_COMMAND}\" -E false)\n"
      "  set_tests_properties(${target}_NOT_DISCOVERED PROPERTIES LABELS \"${labels}\")\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${label_script}")
  else()
    if(T_TIMEOUT LESS 1800)
      set(T_TIMEOUT 1800)
    endif()
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES LABELS "${labels}" ${serial} TIMEOUT ${T_TIMEOUT}
      ENVIRONMENT "${ZQ_TEST_ENVIRONMENT};${T_ENVIRONMENT}")
  endif()
endfunction()

# Test code compiles for speed: GoogleTest's macros at -O2 under the
# sanitizers cost several times the compile time and gain nothing, so test
# sources build at -O0 with line tables only (stack traces keep their lines);
# the code under test keeps the build's optimisation. The test headers come
# precompiled from the folder's ZQ_TEST_PCH target (see zq_add_test_pch);
# -fPIC everywhere, as Qt asks, and -pthread, as glib's flags ask (it
# defines _REENTRANT, which GCC must see alike in the header and the test),
# so one precompiled header fits every test.
set(ZQ_TEST_COMPILE_OPTIONS -O0 -g1 -fPIC -pthread)
function(zq_test_code target)
  cmake_parse_arguments(C "NO_PCH" "" "" ${ARGN})
  target_compile_options(${target} PRIVATE ${ZQ_TEST_COMPILE_OPTIONS})
  if(NOT C_NO_PCH AND ZQ_TEST_PCH AND TARGET ${ZQ_TEST_PCH})
    target_precompile_headers(${target} REUSE_FROM ${ZQ_TEST_PCH})
  endif()
endfunction()

# zq_add_test_pch(<target> HEADERS <header> ... [LIBRARIES ...]): precompiled
# test headers that tests of this folder and below reuse. The reusing tests
# must compile with the same options, so the libraries named here are the
# ones whose usage requirements (Qt's -fPIC, say) those tests share.
macro(zq_add_test_pch pch_target)
  cmake_parse_arguments(P "" "" "HEADERS;LIBRARIES" ${ARGN})
  if(ZQ_BUILD_TESTS)
    file(WRITE "${CMAKE_CURRENT_BINARY_DIR}/${pch_target}.cpp" "int main() { return 0; }\n")
    add_executable(${pch_target} "${CMAKE_CURRENT_BINARY_DIR}/${pch_target}.cpp")
    set_property(TARGET ${pch_target} PROPERTY ZQ_TEST_CODE TRUE)
    target_link_libraries(${pch_target} PRIVATE ${P_LIBRARIES} GTest::gmock GTest::gtest Threads::Threads)
    target_compile_options(${pch_target} PRIVATE ${ZQ_TEST_COMPILE_OPTIONS})
    target_precompile_headers(${pch_target} PRIVATE ${P_HEADERS})
    set(ZQ_TEST_PCH ${pch_target})
  endif()
endmacro()

# zq_add_bench(<target> SOURCES ... [LIBRARIES ...] [DEPENDS ...]):
# a Google Benchmark program in build/bench/, run by hand.
function(zq_add_bench target)
  if(NOT ZQ_BUILD_BENCH)
    return()
  endif()
  cmake_parse_arguments(B "" "" "SOURCES;LIBRARIES;DEPENDS" ${ARGN})
  add_executable(${target} ${B_SOURCES})
  target_link_libraries(${target} PRIVATE ${B_LIBRARIES} benchmark::benchmark benchmark::benchmark_main Threads::Threads)
  set_property(TARGET ${target} PROPERTY ZQ_TEST_CODE TRUE)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${ZQ_BENCH_BIN_DIR}")
  # Under a sanitizer the figures mean nothing: build only to keep the
  # benchmark compiling, as cheaply as test code.
  if(ZQ_SANITIZE OR ZQ_TSAN)
    zq_test_code(${target} NO_PCH)
  endif()
  if(B_DEPENDS)
    add_dependencies(${target} ${B_DEPENDS})
  endif()
endfunction()

find_package(Threads REQUIRED)

# Every test labelled "tsan", for the ThreadSanitizer pass of tools/test.sh.
add_custom_target(zq_tsan_tests)

# ---- Fuzzing -----------------------------------------------------------------
# ZQ_FUZZ (clang only, see tools/fuzz.sh) builds libFuzzer programs; every
# build replays each fuzzer's committed corpus as a test.
option(ZQ_FUZZ "Build the libFuzzer targets (clang)" OFF)
set(ZQ_FUZZ_BIN_DIR "${CMAKE_BINARY_DIR}/fuzz")
set(ZQ_FUZZ_REPLAY_MAIN "${CMAKE_CURRENT_LIST_DIR}/FuzzReplayMain.cpp")
# Helpers every fuzzer may include (FuzzInputFile.h).
set(ZQ_FUZZ_SUPPORT_DIR "${CMAKE_CURRENT_LIST_DIR}/../fuzz")
if(ZQ_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "ZQ_FUZZ needs clang (CC=clang CXX=clang++)")
  endif()
  # Coverage for libFuzzer in every library a fuzzer links. Float-to-integer
  # conversions out of range are checked here too: -fsanitize=undefined
  # leaves them out.
  add_compile_options(-fsanitize=fuzzer-no-link -fsanitize=float-cast-overflow
    -fno-sanitize-recover=float-cast-overflow)
  add_link_options(-fsanitize=float-cast-overflow)
  add_custom_target(zq_fuzzers)
endif()

# zq_add_fuzzer(<name> SOURCES <file with LLVMFuzzerTestOneInput> ...
#               [LIBRARIES ...] CORPUS <dir> LABEL <label>...)
# Always: <name>_replay runs LLVMFuzzerTestOneInput on every file of the
# corpus, registered as a test with the label (sanitizers catch the faults).
# With ZQ_FUZZ: also <name>, the libFuzzer program, in build/fuzz/ (target
# zq_fuzzers builds them all).
function(zq_add_fuzzer name)
  cmake_parse_arguments(F "" "CORPUS" "LABEL;SOURCES;LIBRARIES" ${ARGN})
  if(NOT F_CORPUS OR NOT F_LABEL OR NOT F_SOURCES)
    message(FATAL_ERROR "zq_add_fuzzer(${name}): SOURCES, CORPUS and LABEL are required")
  endif()
  get_filename_component(corpus "${F_CORPUS}" ABSOLUTE)
  if(ZQ_BUILD_TESTS)
    add_executable(${name}_replay ${F_SOURCES} "${ZQ_FUZZ_REPLAY_MAIN}")
    set_property(TARGET ${name}_replay PROPERTY ZQ_TEST_CODE TRUE)
    target_link_libraries(${name}_replay PRIVATE ${F_LIBRARIES})
    target_include_directories(${name}_replay PRIVATE "${ZQ_FUZZ_SUPPORT_DIR}")
    set_target_properties(${name}_replay PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${ZQ_TEST_BIN_DIR}")
    add_test(NAME ${name}_replay COMMAND ${name}_replay "${corpus}")
    zq_label_targets("${F_LABEL}" ${name}_replay)
    set_tests_properties(${name}_replay PROPERTIES
      LABELS "${F_LABEL}" TIMEOUT 300 ENVIRONMENT "${ZQ_TEST_ENVIRONMENT}")
  endif()
  if(ZQ_FUZZ)
    add_executable(${name} ${F_SOURCES})
    set_property(TARGET ${name} PROPERTY ZQ_TEST_CODE TRUE)
    target_link_libraries(${name} PRIVATE ${F_LIBRARIES})
    target_include_directories(${name} PRIVATE "${ZQ_FUZZ_SUPPORT_DIR}")
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${ZQ_FUZZ_BIN_DIR}")
    add_dependencies(zq_fuzzers ${name})
  endif()
endfunction()
