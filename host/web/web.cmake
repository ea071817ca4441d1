# The program for the browser, built with emcmake: the layers (base/, services/, coding/, app/)
# with the web host and the page's entry points (app/web_*.cpp), into a static site in the
# build tree's site/ folder. The glyph rasteriser is a build-machine tool, so it is compiled
# with the machine's own C++ compiler, as are the icon tool and the text model's counter.
set(ZOVAVERE_NATIVE_CXX "c++" CACHE STRING "The build machine's C++ compiler, for the glyph rasteriser")
# The build machine's compiler and linker flags of a pkg-config module, for its own tools.
function(zovavere_native_flags variable module what)
  execute_process(COMMAND pkg-config --cflags --libs ${module} OUTPUT_VARIABLE flags
                  OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE found)
  if(NOT found EQUAL 0)
    message(FATAL_ERROR "pkg-config finds no ${module} for ${what}")
  endif()
  separate_arguments(flags UNIX_COMMAND "${flags}")
  set(${variable} ${flags} PARENT_SCOPE)
endfunction()
zovavere_native_flags(FREETYPE_FLAGS freetype2 "the glyph rasteriser (libfreetype-dev)")

# A tool for the build machine, compiled with its own compiler: NAME SOURCES... [FLAGS flags...]
# [DEPENDS headers...]; its path is left in ${NAME}_TOOL.
function(zovavere_native_tool name)
  cmake_parse_arguments(PARSE_ARGV 1 TOOL "" "" "SOURCES;FLAGS;DEPENDS")
  set(tool ${CMAKE_BINARY_DIR}/native/${name})
  add_custom_command(
    OUTPUT ${tool}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/native
    COMMAND ${ZOVAVERE_NATIVE_CXX} -std=c++20 -O2 -I${CMAKE_SOURCE_DIR} ${TOOL_SOURCES} ${TOOL_FLAGS} -o ${tool}
    DEPENDS ${TOOL_SOURCES} ${TOOL_DEPENDS}
    COMMENT "Building ${name} for the build machine")
  set(${name}_TOOL ${tool} PARENT_SCOPE)
endfunction()

zovavere_native_tool(glyph_table
  SOURCES ${CMAKE_SOURCE_DIR}/tools/glyph_table.cpp ${CMAKE_SOURCE_DIR}/base/codepage437.cpp
  FLAGS ${FREETYPE_FLAGS} DEPENDS ${CMAKE_SOURCE_DIR}/base/codepage437.h)
set(GLYPH_TOOL ${glyph_table_TOOL})
set(GLYPHS_CPP ${CMAKE_BINARY_DIR}/generated/glyphs.cpp)
add_custom_command(
  OUTPUT ${GLYPHS_CPP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND ${GLYPH_TOOL} ${ZOVAVERE_FONT} ${GLYPHS_CPP}
  DEPENDS ${GLYPH_TOOL} ${ZOVAVERE_FONT}
  COMMENT "Rasterising the code page 437 glyphs")

# The icons of the page (favicon, home screen), drawn by the same build-machine tool as the
# installed icons, also compiled with the machine's own compiler.
zovavere_native_flags(PNG_FLAGS libpng "the icon tool (libpng-dev)")
zovavere_native_tool(icon_png
  SOURCES ${CMAKE_SOURCE_DIR}/tools/icon_png.cpp ${CMAKE_SOURCE_DIR}/base/icon.cpp
          ${CMAKE_SOURCE_DIR}/base/palette.cpp ${GLYPHS_CPP}
  FLAGS ${PNG_FLAGS} DEPENDS ${CMAKE_SOURCE_DIR}/base/icon.h)
set(ICON_TOOL ${icon_png_TOOL})

# The recovery's text model, counted by a build-machine tool too (TEXT_MODEL_TEXTS: the
# top-level CMakeLists.txt).
zovavere_native_tool(text_model
  SOURCES ${CMAKE_SOURCE_DIR}/tools/text_model.cpp ${CMAKE_SOURCE_DIR}/base/codepage437.cpp
  DEPENDS ${CMAKE_SOURCE_DIR}/coding/text_model.h ${CMAKE_SOURCE_DIR}/base/codepage437.h)
set(TEXT_MODEL_TOOL ${text_model_TOOL})
set(TEXT_MODEL_CPP ${CMAKE_BINARY_DIR}/generated/text_model.cpp)
add_custom_command(
  OUTPUT ${TEXT_MODEL_CPP}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND ${TEXT_MODEL_TOOL} ${TEXT_MODEL_CPP} ${TEXT_MODEL_TEXTS}
  DEPENDS ${TEXT_MODEL_TOOL} ${TEXT_MODEL_TEXTS}
  COMMENT "Counting the text model's character pairs")
# Both programs below compile these generated sources; one target makes them, once, so that a
# parallel build never runs their tools twice at the same time.
add_custom_target(web_generated_sources DEPENDS ${GLYPHS_CPP} ${TEXT_MODEL_CPP})

file(GLOB CORE_SOURCES CONFIGURE_DEPENDS base/*.cpp services/*.cpp coding/*.cpp app/*.cpp)
# The page's entry points are each in one module: the program's (web_main.cpp, web_names.cpp)
# and the recovery's (web_recover.cpp).
list(REMOVE_ITEM CORE_SOURCES ${CMAKE_SOURCE_DIR}/app/main.cpp ${CMAKE_SOURCE_DIR}/app/web_main.cpp
     ${CMAKE_SOURCE_DIR}/app/web_names.cpp ${CMAKE_SOURCE_DIR}/app/web_recover.cpp)
file(GLOB WEB_HOST_SOURCES CONFIGURE_DEPENDS host/web/*.cpp)
set(SITE_DIR ${CMAKE_BINARY_DIR}/site)

# What every module of the page is built with: the layers' include paths and Debian's
# emscripten's gaps filled, exceptions, and link-time optimisation, which lets the compiler see
# which calls cannot throw and spares them the exception trampolines of this build (a quarter of
# the time of a long coding run). Further compile options follow the target.
function(zovavere_web_module target directory)
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR})
  # Debian's emscripten brings a library without std::source_location (checked in CMakeLists.txt).
  if(NOT ZOVAVERE_HAS_SOURCE_LOCATION)
    target_include_directories(${target} SYSTEM PRIVATE ${CMAKE_SOURCE_DIR}/host/web/compat)
  endif()
  target_compile_options(${target} PRIVATE -include ${CMAKE_SOURCE_DIR}/host/web/compat/standard_library.h
                         -fexceptions -flto ${ARGN})
  target_link_options(${target} PRIVATE
    -fexceptions
    -flto
    -sALLOW_MEMORY_GROWTH=1
    -sENVIRONMENT=web
    -sFORCE_FILESYSTEM=1)
  set_target_properties(${target} PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY ${directory})
  add_dependencies(${target} web_generated_sources)
endfunction()

# The program twice, from the same sources: once with WebAssembly SIMD (the services'
# sixteen-bytes-at-a-time paths, SSE2, become SIMD: the lines of a long file are found, checked
# and shifted in blocks), once without for browsers that lack it. The page picks one at load.
# The recovery is not in them: it is a module of its own (below).
function(zovavere_web_program target directory)
  add_executable(${target} ${CORE_SOURCES} ${GLYPHS_CPP} ${WEB_HOST_SOURCES} app/web_main.cpp app/web_names.cpp
                 host/keys.cpp host/clock.cpp)
  zovavere_web_module(${target} ${directory} ${ARGN} -fwhole-program-vtables -fvisibility=hidden)
  target_link_options(${target} PRIVATE
    -fwhole-program-vtables
    -sASYNCIFY
    -sASYNCIFY_STACK_SIZE=65536
    ${WEB_ASYNCIFY_REMOVE}
    -sINITIAL_MEMORY=33554432
    -sINVOKE_RUN=0
    -sEXIT_RUNTIME=0
    # Import and export names kept whole, so that both programs fit the one glue script.
    -sDECLARE_ASM_MODULE_EXPORTS=0
    "-sEXPORTED_RUNTIME_METHODS=['FS','callMain','UTF8ToString','stringToUTF8','lengthBytesUTF8','addRunDependency','removeRunDependency']"
    "-sEXPORTED_FUNCTIONS=['_main','_malloc','_free']")
endfunction()
# Asyncify instruments every function that might be on the stack when the program gives the
# browser a moment (every wait, and once a frame during long output), which slows it down: by
# its own reckoning that is nearly every function, since any call through a pointer, through the
# exceptions' trampolines or into operator new (which calls a new handler through a pointer)
# might lead to a wait. These never wait nor present the screen nor call back into the program,
# and they are what a long operation runs for each line: they are left as they are.
set(WEB_NEVER_WAITING
  "services::ReadLine*" "services::*Refill*" "services::file_table::WriteOut*" "services::WriteShiftedLine*"
  "services::WriteNumberText*" "services::WriteWholeNumberText*"
  "services::CountedNumber::catchUp*" "services::*ExactExpansion*" "operator new*" "std::__2::basic_string*"
  "host::*WebHost::transcribe*" "host::*WebHost::dropOldestLines*")
list(JOIN WEB_NEVER_WAITING "','" WEB_NEVER_WAITING)
set(WEB_ASYNCIFY_REMOVE "-sASYNCIFY_REMOVE=['${WEB_NEVER_WAITING}']")
# Every browser with WebAssembly SIMD has its bulk memory operations too: copies and fills of
# memory become single instructions there.
zovavere_web_program(zovavere-coder ${SITE_DIR} -msimd128 -msse2 -mbulk-memory)
set(PLAIN_DIR ${CMAKE_BINARY_DIR}/without-simd)
zovavere_web_program(zovavere-coder-without-simd ${PLAIN_DIR})
# Both programs share the page's one zovavere-coder.js, which the build checks: the two glue
# scripts must be the same but for the name of their .wasm file.
add_custom_command(
  OUTPUT ${SITE_DIR}/zovavere-coder-without-simd.wasm
  COMMAND ${CMAKE_COMMAND} -DFIRST=${SITE_DIR}/zovavere-coder.js -DSECOND=${PLAIN_DIR}/zovavere-coder-without-simd.js
          -DSECOND_WASM=zovavere-coder-without-simd.wasm -DFIRST_WASM=zovavere-coder.wasm
          -P ${CMAKE_SOURCE_DIR}/host/web/same_glue.cmake
  COMMAND ${CMAKE_COMMAND} -E copy ${PLAIN_DIR}/zovavere-coder-without-simd.wasm ${SITE_DIR}/zovavere-coder-without-simd.wasm
  DEPENDS zovavere-coder zovavere-coder-without-simd ${CMAKE_SOURCE_DIR}/host/web/same_glue.cmake
  COMMENT "Checking that both programs share one glue script")

# The recovery of damaged and foreign coded files ("Recover text"), a module of its own with its
# decoders and text model, which the page fetches at the first recovery: the programs stay the
# menu, the operations and the screen. Built once, without SIMD (it reads a file in blocks, not a
# line at a time); it runs on the batch host (no screen, no keys), and the page lends it the
# program's folder (recover.js).
add_executable(zovavere-recovery ${CORE_SOURCES} ${GLYPHS_CPP} ${TEXT_MODEL_CPP} app/web_recover.cpp
               host/batch/batch_host.cpp host/signals.cpp host/write_all.cpp host/clock.cpp)
zovavere_web_module(zovavere-recovery ${SITE_DIR})
target_link_options(zovavere-recovery PRIVATE
  --no-entry
  -sMODULARIZE=1
  -sEXPORT_NAME=ZovavereRecovery
  "-sEXPORTED_RUNTIME_METHODS=['FS','UTF8ToString','stringToUTF8','lengthBytesUTF8']"
  "-sEXPORTED_FUNCTIONS=['_malloc','_free']")

# The page's own files beside the programs, its icons, and the service worker that keeps them
# for offline use, named after a digest of them all so that a new build replaces the old.
set(PAGE_FILES index.html page.js storage.js recover.js page.css manifest.webmanifest)
set(PAGE_OUTPUTS)
foreach(file ${PAGE_FILES})
  add_custom_command(OUTPUT ${SITE_DIR}/${file}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/host/web/${file} ${SITE_DIR}/${file}
    DEPENDS ${CMAKE_SOURCE_DIR}/host/web/${file})
  list(APPEND PAGE_OUTPUTS ${SITE_DIR}/${file})
endforeach()
set(PAGE_ICON_SIZES 32 192 512)
foreach(size ${PAGE_ICON_SIZES})
  add_custom_command(OUTPUT ${SITE_DIR}/icons/icon-${size}.png
    COMMAND ${CMAKE_COMMAND} -E make_directory ${SITE_DIR}/icons
    COMMAND ${ICON_TOOL} ${size} ${SITE_DIR}/icons/icon-${size}.png
    DEPENDS ${ICON_TOOL}
    COMMENT "Drawing the page's ${size} x ${size} icon")
  list(APPEND PAGE_OUTPUTS ${SITE_DIR}/icons/icon-${size}.png)
endforeach()
set(CACHED_FILES ${PAGE_FILES} zovavere-coder.js zovavere-coder.wasm zovavere-coder-without-simd.wasm
                 icons/icon-32.png icons/icon-192.png icons/icon-512.png)
# Fetched only when used, then kept as well.
set(LATER_FILES zovavere-recovery.js zovavere-recovery.wasm)
string(REPLACE ";" "," CACHED_FILE_LIST "${CACHED_FILES}")
string(REPLACE ";" "," LATER_FILE_LIST "${LATER_FILES}")
add_custom_command(OUTPUT ${SITE_DIR}/service-worker.js
  COMMAND ${CMAKE_COMMAND} -DSITE=${SITE_DIR} -DFILES=${CACHED_FILE_LIST} -DLATER_FILES=${LATER_FILE_LIST}
          -DTEMPLATE=${CMAKE_SOURCE_DIR}/host/web/service-worker.js.in -DOUTPUT=${SITE_DIR}/service-worker.js
          -P ${CMAKE_SOURCE_DIR}/host/web/service_worker.cmake
  DEPENDS ${PAGE_OUTPUTS} ${SITE_DIR}/zovavere-coder-without-simd.wasm zovavere-coder zovavere-recovery
          ${CMAKE_SOURCE_DIR}/host/web/service-worker.js.in ${CMAKE_SOURCE_DIR}/host/web/service_worker.cmake
  COMMENT "Writing the service worker with the digest of the page's files")
add_custom_target(page ALL DEPENDS ${PAGE_OUTPUTS} ${SITE_DIR}/zovavere-coder-without-simd.wasm
                  ${SITE_DIR}/service-worker.js)
add_dependencies(page web_generated_sources)

# The page's tests in headless Chromium and Firefox, as ctest -L web in this tree: they need
# `npm ci` in tests/web and the native program, which some of them compare the page with.
set(ZOVAVERE_NATIVE_PROGRAM "${CMAKE_SOURCE_DIR}/build/zovavere-coder" CACHE FILEPATH
    "The native build's program, for the page's tests")
enable_testing()
add_test(NAME web.page COMMAND node --test --test-concurrency=1 page.test.mjs devices.test.mjs
         WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/tests/web)
set_tests_properties(web.page PROPERTIES LABELS web TIMEOUT 1800
                     ENVIRONMENT "ZOVAVERE_SITE=${SITE_DIR};ZOVAVERE_NATIVE=${ZOVAVERE_NATIVE_PROGRAM}")
