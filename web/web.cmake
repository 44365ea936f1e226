# web.cmake: the browser build (emcmake, `cmake --preset web`): the page
# build-web/raywalk.html, one file with the program, the page and the data set.
#
# The data set is the native build's (RAYWALK_NATIVE_BUILD/data, made by
# raywalk-assets): the web build brings it up to date before it embeds it.

set(RAYWALK_NATIVE_BUILD "${CMAKE_SOURCE_DIR}/build" CACHE PATH
    "The native build whose data set the page embeds")
if(NOT EXISTS "${RAYWALK_NATIVE_BUILD}/CMakeCache.txt")
    message(FATAL_ERROR "The page embeds the native build's data set, and there is no native "
            "build in ${RAYWALK_NATIVE_BUILD}: build it first with "
            "`cmake --preset default && cmake --build --preset default`")
endif()
set(RAYWALK_WEB_DATA "${RAYWALK_NATIVE_BUILD}/data")

add_custom_target(web-data
    COMMAND ${CMAKE_COMMAND} --build ${RAYWALK_NATIVE_BUILD} --target data
    BYPRODUCTS ${RAYWALK_WEB_DATA}/.stamp
    COMMENT "Bringing the native data set in ${RAYWALK_WEB_DATA} up to date"
    USES_TERMINAL)

add_library(raywalk_engine STATIC ${ENGINE_SOURCES})
target_include_directories(raywalk_engine PUBLIC ${CMAKE_SOURCE_DIR}/src)

set(RAYWALK_SHELL ${CMAKE_SOURCE_DIR}/web/shell.html)
# SHA-256 (tools/common), as natively.
add_library(raywalk_sha256 STATIC ${CMAKE_SOURCE_DIR}/tools/common/sha256.cpp
            ${CMAKE_SOURCE_DIR}/tools/common/dataset_hash.cpp)
target_include_directories(raywalk_sha256 PUBLIC ${CMAKE_SOURCE_DIR}/tools)

add_executable(raywalk tools/page.cpp tools/keyscript.cpp src/platform/platform_web.cpp)
target_include_directories(raywalk PRIVATE ${CMAKE_SOURCE_DIR}/tools)
target_link_libraries(raywalk PRIVATE raywalk_sha256 raywalk_engine)
add_dependencies(raywalk web-data)
set_target_properties(raywalk PROPERTIES SUFFIX ".html"
    LINK_DEPENDS "${RAYWALK_SHELL};${RAYWALK_WEB_DATA}/.stamp")
# ASYNCIFY: the program's loop sleeps in the browser (emscripten_sleep).
# EXIT_RUNTIME: the page learns the exit status. SINGLE_FILE: the program and
# its data inside the page, which so opens from disk as well as from a server.
target_link_options(raywalk PRIVATE
    -sASYNCIFY -sEXIT_RUNTIME=1 -sSINGLE_FILE=1 --closure=0 -sMINIFY_HTML=0
    -sMODULARIZE=1 -sEXPORT_NAME=createRaywalk -sENVIRONMENT=web
    -sEXPORTED_RUNTIME_METHODS=ENV
    --shell-file ${RAYWALK_SHELL}
    --embed-file ${RAYWALK_WEB_DATA}@/ --exclude-file ${RAYWALK_WEB_DATA}/.stamp)
