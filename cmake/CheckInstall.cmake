# cmake -DBUILD_DIR=DIR -DOSTREL_GUI=ON|OFF -P CheckInstall.cmake: installs
# the build into a temporary prefix, then checks that the programs run from
# there, that the libraries find each other and the 1-Wire driver library is
# found beside them, and that nothing points back into the build tree.
cmake_minimum_required(VERSION 3.25)

string(RANDOM LENGTH 8 tag)
set(prefix "$ENV{TMPDIR}")
if(NOT prefix)
  set(prefix /tmp)
endif()
set(prefix "${prefix}/ostrel-install-${tag}")

function(fail message)
  file(REMOVE_RECURSE "${prefix}")
  message(FATAL_ERROR "${message}")
endfunction()

# run(NAME EXPECT TEXT COMMAND...): the command succeeds and prints TEXT.
function(run name expect)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    fail("${name} failed (${status}):\n${out}${err}")
  endif()
  string(FIND "${out}${err}" "${expect}" at)
  if(at EQUAL -1)
    fail("${name} did not print \"${expect}\":\n${out}${err}")
  endif()
endfunction()

run("cmake --install" "Installing" ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${prefix}")

set(expected
  bin/ostrel-tool bin/epm-server bin/onewire-sim
  lib/libostrelcommon.so lib/librecords.so lib/libostrelproduction.so lib/libportalcache.so
  lib/libibfs32.so lib/libmorlix.so lib/libkorvidmanager.so
  share/ostrel/demo-bench.json)
if(OSTREL_GUI)
  list(APPEND expected bin/ostrel-host lib/libostrel.so lib/libtressik.so)
endif()
foreach(file IN LISTS expected)
  if(NOT EXISTS "${prefix}/${file}")
    fail("the install has no ${file}")
  endif()
endforeach()

# The installed files name no folder of the build tree (no build RPATH).
string(REGEX REPLACE "([][+.*?()^$|\\])" "\\\\\\1" build_lib "${BUILD_DIR}/lib")
file(GLOB_RECURSE installed "${prefix}/bin/*" "${prefix}/lib/*")
foreach(file IN LISTS installed)
  file(STRINGS "${file}" build_paths REGEX "${build_lib}")
  if(build_paths)
    fail("${file} names the build tree: ${build_paths}")
  endif()
endforeach()

run("ostrel-tool --help" "usage: ostrel-tool" "${prefix}/bin/ostrel-tool" --help)
run("epm-server --help" "usage: epm-server" "${prefix}/bin/epm-server" --help)
if(OSTREL_GUI)
  run("ostrel-host --help" "--library-folder" "${prefix}/bin/ostrel-host" --help)
endif()

# The 1-Wire layer of the installed tool loads the installed driver library,
# which reads the port that the installed onewire-sim set up.
set(port "${prefix}/port.json")
run("onewire-sim init" "" "${prefix}/bin/onewire-sim" init "${port}")
run("onewire-sim add" "" "${prefix}/bin/onewire-sim" add "${port}" ds2502 --serial 1A2B3C)
run("ostrel-tool onewire discover" "1A2B3C"
  ${CMAKE_COMMAND} -E env OSTREL_ONEWIRE_PORT=${port} "${prefix}/bin/ostrel-tool" onewire discover)

file(REMOVE_RECURSE "${prefix}")
