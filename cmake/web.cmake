# The browser build (emcmake, from scripts/web): the same sources on WebGL2,
# SDL's browser backend and the browser's fetch, with SDL2, FreeType and mpg123
# built by scripts/web into TEMPOLANE_WEB_PREFIX and the header-only libraries
# seen through its include folder. Two programs come out:
#   site/index.html (+ .js, .wasm, .data)  the page (target tempolane), the catalog packed beside it
#   tempolane_node.js                       the headless game for node (autoplay)

set(TEMPOLANE_WEB_PREFIX "" CACHE PATH "Where scripts/web installed the browser's libraries")
set(TEMPOLANE_WEB_ASSETS "" CACHE PATH "A native build's asset catalog, packed into the page")
if(NOT EXISTS "${TEMPOLANE_WEB_PREFIX}/lib/libSDL2.a")
    message(FATAL_ERROR "no browser libraries in '${TEMPOLANE_WEB_PREFIX}': build with scripts/web")
endif()
if(NOT EXISTS "${TEMPOLANE_WEB_ASSETS}/Config/MusicList.json")
    message(FATAL_ERROR "no built asset catalog in '${TEMPOLANE_WEB_ASSETS}': build with scripts/web")
endif()

set(web_include ${TEMPOLANE_WEB_PREFIX}/include)
set(web_lib ${TEMPOLANE_WEB_PREFIX}/lib)

function(tempolane_web_library name)
    cmake_parse_arguments(ARG "" "" "INCLUDE;LIBS;OPTIONS" ${ARGN})
    add_library(${name} INTERFACE IMPORTED GLOBAL)
    set_target_properties(${name} PROPERTIES
        INTERFACE_INCLUDE_DIRECTORIES "${ARG_INCLUDE}"
        INTERFACE_LINK_LIBRARIES "${ARG_LIBS}"
        INTERFACE_LINK_OPTIONS "${ARG_OPTIONS}")
endfunction()

# The names the native build finds its libraries by, so src/ links the same way.
tempolane_web_library(nlohmann_json::nlohmann_json INCLUDE ${web_include})
tempolane_web_library(glm::glm INCLUDE ${web_include})
tempolane_web_library(PkgConfig::STB INCLUDE ${web_include})
tempolane_web_library(Freetype::Freetype INCLUDE ${web_include}/freetype2 LIBS ${web_lib}/libfreetype.a)
tempolane_web_library(PkgConfig::MPG123 INCLUDE ${web_include} LIBS ${web_lib}/libmpg123.a)
tempolane_web_library(SDL2::SDL2 INCLUDE ${web_include}/SDL2 LIBS ${web_lib}/libSDL2.a)
tempolane_web_library(PkgConfig::GLESV2 OPTIONS -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2)
tempolane_web_library(CURL::libcurl)  # the browser's fetch takes its place
tempolane_web_library(Threads::Threads)  # no threads: asset loads run inside the frame
set(TEMPOLANE_HAS_SDL ON)
set(TEMPOLANE_HAS_GLES ON)

# C++ exceptions are caught in the game (bad content, full disks), so they are on.
add_compile_options(-Wall -Wextra -Wpedantic -fexceptions)
add_link_options(-fexceptions)

include(cmake/Layers.cmake)
# The catalog is packed into the page when it links.
add_custom_target(tempolane_assets)
add_subdirectory(src)

# libcurl's transport gives way to the browser's fetch.
get_target_property(engine_sources tempolane_engine SOURCES)
list(FILTER engine_sources EXCLUDE REGEX "/engine/net/http_client_curl\\.cpp$")
set_property(TARGET tempolane_engine PROPERTY SOURCES ${engine_sources})

set(web_dir ${CMAKE_SOURCE_DIR}/web)
set(site ${CMAKE_BINARY_DIR}/site)
set(font_dir /usr/share/fonts/truetype/dejavu)
# Settings of both programs: memory grows as levels load; the default stack is too small.
set(web_common_link -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=64MB -sTOTAL_STACK=1MB)

# The page: the game's canvas, the catalog and DejaVu packed as one data file
# beside it (read from memory), player data in IndexedDB.
set_target_properties(tempolane PROPERTIES
    OUTPUT_NAME index SUFFIX ".html" RUNTIME_OUTPUT_DIRECTORY ${site})
target_link_options(tempolane PRIVATE
    ${web_common_link} -sENVIRONMENT=web -sFETCH=1 -lidbfs.js -sFORCE_FILESYSTEM=1
    # SDL's browser audio and callbacks use these without asking for them.
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${web_dir}/library_funcs.json
    "-sEXPORTED_RUNTIME_METHODS=FS"
    -sMINIFY_HTML=0 --shell-file ${web_dir}/shell.html --pre-js ${web_dir}/pre.js
    "SHELL:--preload-file ${TEMPOLANE_WEB_ASSETS}@/assets"
    "SHELL:--preload-file ${font_dir}/DejaVuSans.ttf@${font_dir}/DejaVuSans.ttf"
    "SHELL:--preload-file ${font_dir}/DejaVuSans-Bold.ttf@${font_dir}/DejaVuSans-Bold.ttf")
file(GLOB_RECURSE web_assets CONFIGURE_DEPENDS ${TEMPOLANE_WEB_ASSETS}/*)
set_property(TARGET tempolane APPEND PROPERTY LINK_DEPENDS
    ${web_dir}/shell.html ${web_dir}/pre.js ${web_dir}/library_funcs.json ${web_assets})

# The headless game under node, reading the real file system: --autoplay prints
# the same result line as the native program.
add_executable(tempolane_node ${CMAKE_SOURCE_DIR}/src/main.cpp)
target_link_libraries(tempolane_node PRIVATE tempolane_app)
set_target_properties(tempolane_node PROPERTIES SUFFIX ".js")
# (Compiled at once: this emscripten would fetch() the .wasm, which node's fetch refuses for a path.)
target_link_options(tempolane_node PRIVATE ${web_common_link} -sENVIRONMENT=node -sNODERAWFS=1
    -sFETCH=1 -sEXIT_RUNTIME=1 -sWASM_ASYNC_COMPILATION=0)
