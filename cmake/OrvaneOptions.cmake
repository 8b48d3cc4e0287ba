# One interface target carries the flags and defines of every target of the project.
add_library(orvane_options INTERFACE)
target_compile_options(orvane_options INTERFACE -Wall -Wextra -Wpedantic)
if(ORVANE_WERROR)
    target_compile_options(orvane_options INTERFACE -Werror)
endif()
target_compile_definitions(orvane_options INTERFACE
    QT_NO_CAST_FROM_ASCII
    QT_NO_URL_CAST_FROM_STRING
    QT_USE_QSTRINGBUILDER
    QT_NO_FOREACH
    $<$<CONFIG:Debug>:_GLIBCXX_ASSERTIONS>)
# The CI builds' extra strictness: the standard library's bounds and precondition checks, and Qt's
# refusal of connect() calls without a context object (honoured from Qt 6.7 on; Debian 12's Qt 6.4
# ignores it, so it is defined for when Qt is newer).
if(ORVANE_STRICT)
    target_compile_definitions(orvane_options INTERFACE QT_NO_CONTEXTLESS_CONNECT _GLIBCXX_ASSERTIONS)
endif()
if(ORVANE_SANITIZE)
    target_compile_options(orvane_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                                    -fno-sanitize-recover=undefined)
    target_link_options(orvane_options INTERFACE -fsanitize=address,undefined)
endif()

# Adds every subfolder of the current folder that has a CMakeLists.txt, so that each area keeps its
# own list of files and areas can be added without touching a shared list.
function(orvane_add_subfolders)
    file(GLOB children LIST_DIRECTORIES true RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}/*")
    list(SORT children)
    foreach(child IN LISTS children)
        if(IS_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}/${child}" AND EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt")
            add_subdirectory(${child})
        endif()
    endforeach()
endfunction()
