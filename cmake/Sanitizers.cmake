# TEGULON_SANITIZE=ON builds everything with AddressSanitizer and UndefinedBehaviorSanitizer;
# any report aborts the process, so a test that triggers one fails.
option(TEGULON_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(TEGULON_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# TEGULON_FUZZ=ON (with clang) instruments everything for libFuzzer and builds tests/fuzz.
option(TEGULON_FUZZ "Build the fuzz targets (clang)" OFF)
if(TEGULON_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# TEGULON_COVERAGE=ON instruments everything for line and branch coverage (gcov). The
# counters are updated atomically: the transfer thread and the local servers of the tests
# run the same code on several threads, and counts lost between threads leave arcs whose
# derived counts come out negative, which gcovr refuses.
option(TEGULON_COVERAGE "Build with coverage instrumentation" OFF)
if(TEGULON_COVERAGE)
  add_compile_options(--coverage -fprofile-update=atomic -O0)
  add_link_options(--coverage -fprofile-update=atomic)
endif()
