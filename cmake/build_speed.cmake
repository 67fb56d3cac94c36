# Options that make a cold build cheaper (CI builds everything twice from nothing). None changes what the
# program does; all are off by default, as they trade away either fast edits or a full debugger view.

# Each target's sources compiled in batches of BY_BATCH_SIZE, so shared headers are parsed once a batch
# rather than once a file. An edit then recompiles its whole batch.
option(BY_BATCH "Compile each target's sources in batches (cold builds faster, edits slower)" OFF)
set(BY_BATCH_SIZE 8 CACHE STRING "Sources a batch when BY_BATCH is on")
if(BY_BATCH)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE ${BY_BATCH_SIZE})
  # g++ takes a source included into a batch for a header and warns on its file-local types used in
  # its own classes; the default build keeps that warning where it means something.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-subobject-linkage)
  endif()
endif()

# Line tables only (-g1): enough for the sanitizers' and a crash's stack traces, not for a debugger's
# locals, and much less for the compiler to write and the linker to copy. Empty keeps the build type's.
set(BY_DEBUG_INFO "" CACHE STRING "Debug information level: empty (the build type's), 0, 1 or 2")
if(NOT BY_DEBUG_INFO STREQUAL "")
  if(NOT BY_DEBUG_INFO MATCHES "^[012]$")
    message(FATAL_ERROR "BY_DEBUG_INFO is \"${BY_DEBUG_INFO}\": use 0, 1 or 2 (or leave it empty)")
  endif()
  # Comes after the build type's -g on the command line, so it wins.
  add_compile_options(-g${BY_DEBUG_INFO})
endif()

# Another linker of the toolchain, e.g. gold (part of binutils) or lld.
set(BY_LINKER "" CACHE STRING "Linker for -fuse-ld= (gold, lld); empty keeps the compiler's default")
if(NOT BY_LINKER STREQUAL "")
  # gold warns once a sanitizer runtime symbol for every binary it links (thousands of lines).
  if(BY_LINKER STREQUAL "gold" AND (BY_SANITIZE OR BY_FUZZ))
    message(FATAL_ERROR "BY_LINKER=gold cannot link the sanitizer runtime without warnings: "
                        "leave BY_LINKER empty or use lld with BY_SANITIZE and BY_FUZZ")
  endif()
  include(CheckLinkerFlag)
  check_linker_flag(CXX "-fuse-ld=${BY_LINKER}" BY_LINKER_${BY_LINKER}_WORKS)
  if(NOT BY_LINKER_${BY_LINKER}_WORKS)
    message(FATAL_ERROR "BY_LINKER is \"${BY_LINKER}\", but the compiler cannot link with -fuse-ld=${BY_LINKER}")
  endif()
  add_link_options(-fuse-ld=${BY_LINKER})
endif()
