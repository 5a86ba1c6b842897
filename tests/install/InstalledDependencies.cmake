# Installs the build into a scratch prefix and checks what the installed program and library
# pull in: no test library of Qt, GoogleTest or Google Benchmark among their shared libraries,
# and none of the test support's code linked into them.
#   cmake -DBUILD_DIR=... -DPREFIX=... -P InstalledDependencies.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/InstallBuild.cmake)

file(GLOB_RECURSE installed LIST_DIRECTORIES false "${PREFIX}/bin/*" "${PREFIX}/lib*/*.so*")
set(program "${PREFIX}/bin/kv4mx-pavo")
if(NOT program IN_LIST installed)
    message(FATAL_ERROR "the program was not installed to ${program}")
endif()

set(failures "")
foreach(file ${installed})
    execute_process(COMMAND ldd "${file}" OUTPUT_VARIABLE libs RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        continue()  # not a dynamic executable
    endif()
    string(REGEX MATCHALL "lib(Qt6Test|gtest|gmock|benchmark)[^ \t\n]*" bad "${libs}")
    if(bad)
        list(REMOVE_DUPLICATES bad)
        string(APPEND failures "\n  ${file} links ${bad}")
    endif()
    execute_process(COMMAND nm -C --defined-only "${file}" OUTPUT_VARIABLE symbols ERROR_QUIET)
    string(REGEX MATCHALL "pf::(Robot|VirtualClock|VirtualTime|FileFaults|ImageDC)::[A-Za-z]+"
           test_code "${symbols}")
    if(test_code)
        list(REMOVE_DUPLICATES test_code)
        string(APPEND failures "\n  ${file} holds test support: ${test_code}")
    endif()
endforeach()
if(failures)
    message(FATAL_ERROR "test-only code in the installed files:${failures}")
endif()
