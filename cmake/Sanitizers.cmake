# Sanitizer and fuzzer builds, each configured into a folder of its own (see scripts/sanitize.sh, scripts/fuzz.sh).
#
#   ORVANTIC_SANITIZE       "address;undefined" or "thread": every target is built with those sanitizers.
#   ORVANTIC_BUILD_FUZZERS  the libFuzzer targets of tests/fuzz (clang only), over an InstallerCore built for them.
#
# Both keep frame pointers for whole stacks in the reports and turn the benchmarks off: their figures mean nothing
# under instrumentation.

set(ORVANTIC_SANITIZE "" CACHE STRING "Sanitizers for every target: address;undefined, or thread (empty: none)")
option(ORVANTIC_BUILD_FUZZERS "Build the libFuzzer targets (clang, with ASan and UBSan)" OFF)

set(ORVANTIC_SANITIZER_FLAGS -fno-omit-frame-pointer -fno-optimize-sibling-calls)

if(ORVANTIC_BUILD_FUZZERS)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "ORVANTIC_BUILD_FUZZERS needs clang (-DCMAKE_CXX_COMPILER=clang++)")
    endif()
    set(ORVANTIC_SANITIZE "address;undefined")
    # The code under test gets libFuzzer's coverage hooks; the fuzz targets add the fuzzer's own main().
    list(APPEND ORVANTIC_SANITIZER_FLAGS -fsanitize=fuzzer-no-link)
endif()

if(ORVANTIC_SANITIZE)
    list(JOIN ORVANTIC_SANITIZE "," orvantic_sanitizers)
    list(APPEND ORVANTIC_SANITIZER_FLAGS -fsanitize=${orvantic_sanitizers})
    if("undefined" IN_LIST ORVANTIC_SANITIZE)
        # Undefined behaviour ends the process, so a test or a fuzz run cannot pass over it.
        list(APPEND ORVANTIC_SANITIZER_FLAGS -fno-sanitize-recover=undefined)
    endif()
    add_compile_options(${ORVANTIC_SANITIZER_FLAGS})
    add_link_options(-fsanitize=${orvantic_sanitizers})
    set(ORVANTIC_BUILD_BENCHMARKS OFF)
endif()
