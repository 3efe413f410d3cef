# Project-wide helpers: one library per source folder, one test binary per
# test folder, one benchmark binary per bench file, one fuzzer per fuzz file.

# bw_library(<target> [DEPS <targets/libs>...])
# Compiles every .cpp directly in the calling folder. A folder with no
# sources yet becomes an interface library so that dependents still link.
function(bw_library target)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(sources)
        add_library(${target} STATIC ${sources})
        target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
        target_link_libraries(${target} PUBLIC ${ARG_DEPS})
        target_compile_options(${target} PRIVATE ${BW_WARNINGS})
    else()
        add_library(${target} INTERFACE)
        target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
        target_link_libraries(${target} INTERFACE ${ARG_DEPS})
    endif()
endfunction()

# bw_tests(<name> DEPS ...): a GoogleTest binary from every .cpp of the
# calling folder (its main from tests/support), each test registered with
# CTest.
function(bw_tests name)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    if(NOT BW_BUILD_TESTS)
        return()
    endif()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    if(NOT sources)
        return()
    endif()
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} bw_testsupport GTest::gtest GTest::gmock)
    target_compile_options(${name} PRIVATE ${BW_WARNINGS})
    # The environment goes through a launcher: a list-valued ENVIRONMENT
    # property loses all but its first variable on the way through test
    # discovery.
    set_property(TARGET ${name} PROPERTY CROSSCOMPILING_EMULATOR ${CMAKE_COMMAND} -E env ${BW_TEST_ENV})
    gtest_discover_tests(${name}
        WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
        DISCOVERY_MODE PRE_TEST)
    set_property(GLOBAL APPEND PROPERTY BW_TEST_BINARIES "${CMAKE_CURRENT_BINARY_DIR}\t$<TARGET_FILE:${name}>")
endfunction()

# bw_test_shards(<name> <count> [<name> <count>]...): tools/run-tests.sh runs
# each of these test binaries as that many processes side by side, each one
# shard of its tests (gtest's sharding).
function(bw_test_shards)
    set(pairs ${ARGN})
    while(pairs)
        list(POP_FRONT pairs name count)
        if(TARGET ${name})
            set_property(GLOBAL APPEND PROPERTY BW_TEST_SHARDS "$<TARGET_FILE:${name}>\t${count}")
        endif()
    endwhile()
endfunction()

# Writes what tools/run-tests.sh needs to run each test binary whole: one line
# per binary ("folder<TAB>program") in tests/binaries.txt, one per binary run
# in shards ("program<TAB>shards") in tests/shards.txt, and the tests'
# environment (one NAME=VALUE a line) in tests/environment.txt.
function(bw_write_test_manifest)
    get_property(binaries GLOBAL PROPERTY BW_TEST_BINARIES)
    list(JOIN binaries "\n" lines)
    file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/tests/binaries.txt CONTENT "${lines}\n")
    get_property(shards GLOBAL PROPERTY BW_TEST_SHARDS)
    list(JOIN shards "\n" lines)
    file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/tests/shards.txt CONTENT "${lines}\n")
    list(JOIN BW_TEST_ENV "\n" variables)
    file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/tests/environment.txt CONTENT "${variables}\n")
endfunction()

# bw_benchmarks(DEPS ... [EXCLUDE file.cpp ...]): one Google Benchmark binary
# per .cpp of the folder but the excluded ones.
function(bw_benchmarks)
    cmake_parse_arguments(ARG "" "" "DEPS;EXCLUDE" ${ARGN})
    if(NOT BW_BUILD_BENCH)
        return()
    endif()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    foreach(src ${sources})
        get_filename_component(stem ${src} NAME_WE)
        get_filename_component(name ${src} NAME)
        if(name IN_LIST ARG_EXCLUDE)
            continue()
        endif()
        add_executable(bench_${stem} ${src})
        target_link_libraries(bench_${stem} PRIVATE ${ARG_DEPS} bw_bench)
        target_compile_options(bench_${stem} PRIVATE ${BW_WARNINGS})
        set_property(GLOBAL APPEND PROPERTY BW_BENCH_TARGETS bench_${stem})
    endforeach()
endfunction()

# bw_fuzzers(DEPS ...): one libFuzzer binary per .cpp of the folder (clang only).
function(bw_fuzzers)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    if(NOT BW_BUILD_FUZZ)
        return()
    endif()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
    foreach(src ${sources})
        get_filename_component(stem ${src} NAME_WE)
        add_executable(fuzz_${stem} ${src})
        target_link_libraries(fuzz_${stem} PRIVATE ${ARG_DEPS})
        target_compile_options(fuzz_${stem} PRIVATE -fsanitize=fuzzer)
        target_link_options(fuzz_${stem} PRIVATE -fsanitize=fuzzer)
        add_dependencies(fuzzers fuzz_${stem})
    endforeach()
endfunction()
