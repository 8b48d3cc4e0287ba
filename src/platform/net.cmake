# The web client, the JSON reader and the connectivity test.
target_sources(orvane_core PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/HttpClient.h ${CMAKE_CURRENT_LIST_DIR}/HttpClient.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Json.h ${CMAKE_CURRENT_LIST_DIR}/Json.cpp
    ${CMAKE_CURRENT_LIST_DIR}/JsonStream.h ${CMAKE_CURRENT_LIST_DIR}/JsonStream.cpp
    ${CMAKE_CURRENT_LIST_DIR}/Connectivity.h ${CMAKE_CURRENT_LIST_DIR}/Connectivity.cpp
)
