# The checked build (scripts/build.sh --sanitize, its own build folder): the
# program and every test with AddressSanitizer and UndefinedBehaviorSanitizer.
# Built with clang, the code also carries libFuzzer's coverage hooks (without
# libFuzzer they cost a little time and do nothing), so the same folder builds
# the fuzz targets of tests/fuzz (KV_FUZZ). With gcc there are no fuzz targets;
# the corpus replay tests run either way.
option(KV_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
set(KV_FUZZ OFF)

if(KV_SANITIZE)
  # Undefined behaviour stops the run instead of printing and going on, so a
  # test or a fuzzer sees it as a failure.
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  # Light optimisation and line tables only: the checked build is a full
  # compile of its own, and its reports need file and line, not variables.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O1 -gline-tables-only -DNDEBUG")
    add_compile_options(-fsanitize=fuzzer-no-link)
    set(KV_FUZZ ON)
  else()
    set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O1 -g1 -DNDEBUG")
  endif()
endif()
