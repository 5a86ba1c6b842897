# Installs the build into a scratch prefix and checks where the installed program takes its
# simulator from: its own installation, found relative to its folder, and nowhere else. With
# the installed simulator gone, copies planted where a lookup of the build tree or beside the
# executable would look are never loaded: the program names its own folder's file and fails.
#   cmake -DBUILD_DIR=... -DPREFIX=... -DSIM_LIBDIR=lib/kv4mx-pavo -P InstalledLayout.cmake
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/InstallBuild.cmake)
set(program "${PREFIX}/bin/kv4mx-pavo")
set(sim "${PREFIX}/${SIM_LIBDIR}/libkv4mx_sim.so")
foreach(file "${program}" "${sim}")
    if(NOT EXISTS "${file}")
        message(FATAL_ERROR "${file} was not installed")
    endif()
endforeach()

# No folder of the build is written into the program to look in.
file(STRINGS "${program}" built_in)
string(FIND "${built_in}" "${BUILD_DIR}/lib" at)
if(NOT at EQUAL -1)
    message(FATAL_ERROR "the installed program names the build's library folder: ${built_in}")
endif()

# A controller file the simulator refuses at its first call: a program that loaded it ends at
# once with the simulator's line and its own, and no window waits for anyone.
file(WRITE "${PREFIX}/broken.json" "{")
function(run_program out_err out_rc)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E env KV4MX_SIM_CONFIG=${PREFIX}/broken.json
                            XDG_DATA_HOME=${PREFIX}/data QT_QPA_PLATFORM=offscreen
                            "${program}" --disk "${PREFIX}/disk"
                    RESULT_VARIABLE rc OUTPUT_QUIET ERROR_VARIABLE err TIMEOUT 60)
    set(${out_err} "${err}" PARENT_SCOPE)
    set(${out_rc} "${rc}" PARENT_SCOPE)
endfunction()

function(expect_text text what)
    string(FIND "${err}" "${text}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${what} (status ${rc}; no \"${text}\"):\n${err}")
    endif()
endfunction()

run_program(err rc)
expect_text("kv4mx_sim: ${PREFIX}/broken.json" "the installed program did not run its own simulator")
expect_text("kv4mx_scan() failed with -324" "the failed kv4mx_scan is not named")
if(rc EQUAL 0)
    message(FATAL_ERROR "a failed kv4mx_scan ended with status 0")
endif()

# The installed simulator removed; copies planted beside the program and in the prefix's lib/,
# where earlier versions looked.
file(RENAME "${sim}" "${PREFIX}/moved-away.so")
set(planted "${PREFIX}/bin/libkv4mx_sim.so" "${PREFIX}/lib/libkv4mx_sim.so")
foreach(copy ${planted})
    get_filename_component(folder "${copy}" DIRECTORY)
    file(MAKE_DIRECTORY "${folder}")
    file(COPY_FILE "${PREFIX}/moved-away.so" "${copy}")
endforeach()
run_program(err rc)
string(FIND "${err}" "kv4mx_sim:" at)
if(NOT at EQUAL -1 OR rc EQUAL 0)
    message(FATAL_ERROR "a planted simulator was loaded (status ${rc}):\n${err}")
endif()
expect_text("cannot use the driver library ${sim}" "the refusal does not name the installation's own simulator")
